// Draws one decoded GIF line into a bitmap: each pixel that is not the frame's transparent index
// is put, clipped, at the frame's position plus the offset, its RGB565 colour widened to 8 bits
// a channel and opaque. Disposal and the background colour are not applied.
#pragma once

#include "gif.h"

#include <cstdint>

struct BITMAP;

namespace kaxo::gif {
void draw_line(const gif_draw_info& line, BITMAP* bmp, std::uint16_t x_offset,
               std::uint16_t y_offset);
}
