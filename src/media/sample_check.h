// A check of WAV files before the media library's reader sees them: the reader allocates the
// sound at the size that the data chunk's header claims, gigabytes for a damaged file of a few
// bytes, before it finds that the file does not hold them.
#pragma once

#include "core/buffer.h"

#include <cstdint>
#include <span>

struct SAMPLE;

namespace kaxo::media {

// False when a chunk claims more bytes than follow it. The chunks are walked as the reader walks
// them: from the RIFF header on, each header then its length, with no pad byte after odd
// lengths.
bool wav_data_fits(std::span<const std::uint8_t> file);

// A sample from a whole WAV file's bytes as the `Sample` class loads one: checked, then read by
// the media library; nullptr for a file that fails either.
SAMPLE* load_checked_wav(Buffer file);

} // namespace kaxo::media
