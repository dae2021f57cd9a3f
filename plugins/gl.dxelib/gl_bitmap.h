// Pixels between the GL and script `Bitmap` objects, whose userdata is the media library's
// bitmap. Kept apart so that the media library's header stays out of the GL binding.
#pragma once

#include "script/call.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kaxo::gl {

struct BitmapPixels {
    int width = 0;
    int height = 0;
    // width x height pixels as red, green, blue, alpha bytes, top row first; followed by zeros
    // up to the size asked for.
    std::vector<std::uint8_t> rgba;
};

// True when argument `i` is a script `Bitmap`.
bool is_bitmap(const script::Call& call, int i);

// The bitmap's size, without reading its pixels.
void bitmap_size(const script::Call& call, int i, int& width, int& height);

// The pixels of the bitmap in argument `i` (a `Bitmap`, tested first), in a buffer of at least
// `minimum_bytes`.
BitmapPixels bitmap_pixels(const script::Call& call, int i, std::uint64_t minimum_bytes);

// Pushes a new `Bitmap` made from width x height RGBA pixels.
void push_bitmap(js_State* J, std::span<const std::uint8_t> rgba, int width, int height);

// A colour number from RGBA bytes, packed with the media library's 32-bit shifts and read as a
// signed 32-bit integer, like the script function `Color`.
std::int32_t packed_colour(const std::uint8_t* rgba);

} // namespace kaxo::gl
