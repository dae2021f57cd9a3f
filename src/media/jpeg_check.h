// A structural check of JPEG files before the JPEG add-on decodes them: that decoder trusts the
// segment lengths, table numbers and sampling factors it reads, and a damaged file corrupts
// memory. The check walks the markers and the coded data of every scan, code by code, as a
// decoder would, up to the end marker after the last scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kaxo::media {

// The length of the JPEG file at the front of `bytes`, up to and with its end marker, when it
// passes the check; 0 when it doesn't. Bytes after the end marker (a second picture, or a
// trailer as some cameras write) are no part of the picture.
std::size_t jpeg_length(std::span<const std::uint8_t> bytes);

// Whether `bytes` are one JPEG file that passes the check, and nothing after it.
inline bool jpeg_is_plausible(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && jpeg_length(bytes) == bytes.size();
}

// The decoder reads only files with a JFIF, Exif or other application header before the scan,
// and no APP0 or APP1 segments of other kinds (XMP metadata, JFIF extensions). This gives the
// file with those metadata segments left out and a JFIF header put in where it has none, as
// ffmpeg writes them, and its components numbered 1, 2 and 3 in their order, which is how the
// decoder finds them; the coded picture stays as it is. Empty when the file can go as it stands.
std::vector<std::uint8_t> jpeg_for_decoder(std::span<const std::uint8_t> bytes);

} // namespace kaxo::media
