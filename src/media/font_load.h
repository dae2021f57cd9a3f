// GRX bitmap fonts, read from an open media-library stream or from bytes in memory. The editor's
// console and the `Font` class share this loader.
#pragma once

#include <cstdint>
#include <span>

struct FONT;
struct PACKFILE;

extern "C" {
// Reads a GRX font from the stream and closes the stream; nullptr for a null stream, a bad
// magic, a file cut short or sizes that no font can have.
FONT* font_load_grx_pf(PACKFILE* stream);
}

namespace kaxo::media {

// The same from the bytes of a whole file.
FONT* font_from_grx(std::span<const std::uint8_t> bytes);

// A font file by its path, as the `Font` class loads it: GRX files by the reader above, BIOS
// fonts (`.fnt` files of 2048 or 4096 bytes) and fonts drawn in pictures by the media library;
// nullptr for a file that is no font of these kinds.
FONT* load_font_file(const char* path);

} // namespace kaxo::media
