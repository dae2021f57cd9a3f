// A structural check of JPEG files before the JPEG add-on decodes them: that decoder trusts the
// segment lengths, table numbers and sampling factors it reads, and a damaged file corrupts
// memory. The check walks the markers and the coded data of every scan, code by code, as a
// decoder would, and wants the end marker at the end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kaxo::media {

bool jpeg_is_plausible(std::span<const std::uint8_t> bytes);

// The decoder reads only files with a JFIF, Exif or other application header before the scan,
// and no APP0 or APP1 segments of other kinds (XMP metadata, JFIF extensions). This gives the
// file with those metadata segments left out and a JFIF header put in where it has none, as
// ffmpeg writes them, and its components numbered 1, 2 and 3 in their order, which is how the
// decoder finds them; the coded picture stays as it is. Empty when the file can go as it stands.
std::vector<std::uint8_t> jpeg_for_decoder(std::span<const std::uint8_t> bytes);

} // namespace kaxo::media
