// What the harnesses share: the media library started without hardware, as the program starts
// it, a picture to draw into, and the fuzzer's bytes as a memory stream or as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct BITMAP;
struct FONT;
struct PACKFILE;

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

// Starts the media library once as the program does (its timer, 32-bit colours, the program's
// image codecs); it needs a display, as the program does.
void start_media();
// A 32-bit picture of 320 × 200 that every harness draws into.
BITMAP* canvas();
// The bytes as a stream of the kind that byte arrays and ZIP entries give; nullptr when out of
// memory. The caller closes it.
PACKFILE* memory_stream(Bytes bytes);
// Writes the bytes to a file of this process's own, named with the extension, and returns its
// path; the next call overwrites it.
std::string as_file(Bytes bytes, const char* extension);
// Draws the picture into the canvas at a few places and reads back every pixel it covers.
void draw(BITMAP* bmp);
// Draws every character of every range of the font.
void draw_every_glyph(FONT* font);
// Reads every byte, so that the sanitizers see each one.
void touch(const void* data, std::size_t size);

} // namespace fuzz
