// Loading images from open media-library streams (ZIP entries and byte arrays), by a type name.
#pragma once

struct BITMAP;
struct PACKFILE;
struct RGB;

extern "C" {
// One image from the current position of `stream` by `type` ("bmp", "pcx", "tga", "jpg",
// "png", "qoi", "wep", "web", "webp", any case); nullptr for another type or a damaged image.
// The stream stays open.
BITMAP* image_load_pf(PACKFILE* stream, RGB* palette, const char* type);
}

#include <cstdint>
#include <vector>

namespace kaxo::media {

// The rest of an open stream; throws std::bad_alloc when it does not fit in memory.
std::vector<std::uint8_t> read_stream(PACKFILE* stream);

} // namespace kaxo::media
