// Media-library streams over bytes in memory: read-only ones over a ZIP entry's bytes (owned by
// the stream) or a ByteArray (not owned; its current length bounds every read), and write-only
// ones into a buffer of the caller's, through which the library's savers write into memory.
#pragma once

#include "core/arrays.h"
#include "core/buffer.h"

#include <cstdint>
#include <span>
#include <vector>

struct PACKFILE;

namespace kaxo {

// A stream that owns `bytes`; nullptr (and the bytes freed) when `bytes` is empty or the
// stream cannot be made.
PACKFILE* open_memory_stream(Buffer bytes) noexcept;

// The bytes that a write-only stream gathers; the stream must be closed before its output goes.
class MemoryOutput {
  public:
    // A new stream that appends to these bytes; nullptr when none can be made.
    PACKFILE* open() noexcept;
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // Whether a write found no memory for its bytes.
    bool failed() const { return failed_; }

  private:
    static int close(void*);
    static int getc(void*);
    static int ungetc(int, void*);
    static long fread(void*, long, void*);
    static int putc(int c, void* p);
    static long fwrite(const void* data, long n, void* p);
    static int fseek(void*, int);
    static int feof(void*);
    static int ferror(void* p);

    std::vector<std::uint8_t> bytes_;
    bool failed_ = false;
};

} // namespace kaxo

extern "C" PACKFILE* open_bytearray(ByteArray* array);
