// WAV files put in the shape that the media library's reader takes: it reads a file's chunks in
// one pass, so that a format chunk after the sound, or none at all, leaves it reading the sound
// as 8-bit mono noise at 22050 Hz, and it allocates the sound at the size that the data chunk's
// header claims, gigabytes for a damaged file of a few bytes.
#pragma once

#include "core/buffer.h"

#include <cstdint>
#include <span>

struct SAMPLE;

namespace kaxo::media {

// The file as a RIFF WAVE file of its format chunk and its first data chunk, in that order, with
// nothing else: read as other programs read RIFF, chunk by chunk in any order, each padded to
// an even length, up to the later of the two. An extensible format chunk of plain samples becomes a
// plain one, and the sound is cut to whole frames; a data chunk of the unknown length that writers
// to pipes leave runs to the end of the file. Empty for a file without a format chunk of at least
// 16 bytes, without a data chunk, or with a chunk before them that claims more bytes than follow it
// (a file cut short).
Buffer wav_for_reader(std::span<const std::uint8_t> file);

// A sample from a whole WAV file's bytes as the `Sample` class loads one: put in shape, then read
// by the media library; nullptr for a file that fails either.
SAMPLE* load_checked_wav(Buffer file);

} // namespace kaxo::media
