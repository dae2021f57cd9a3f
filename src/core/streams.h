// Read-only media-library streams over bytes in memory: a ZIP entry's bytes (owned by the
// stream) or a ByteArray (not owned; its current length bounds every read).
#pragma once

#include "core/arrays.h"
#include "core/buffer.h"

struct PACKFILE;

namespace kaxo {

// A stream that owns `bytes`; nullptr (and the bytes freed) when `bytes` is empty or the
// stream cannot be made.
PACKFILE* open_memory_stream(Buffer bytes) noexcept;

} // namespace kaxo

extern "C" PACKFILE* open_bytearray(ByteArray* array);
