// Drawing the decoder's lines into a bitmap, the way `GIFAnim` shows its frames.
#include "gif_draw.h"

#include "media/palette_map.h"
#include "media/transparency.h"

#include <allegro.h>

#include <algorithm>

namespace kaxo::gif {

namespace {

constexpr int opaque = 255;

// An RGB565 colour widened to 8 bits a channel, as a pixel of the bitmap's depth (packed with
// the 32-bit colour shifts at 32 bits).
int widened(const media::DepthColours& colours, std::uint16_t c) {
    return colours(((c >> 11) & 31) * 8, ((c >> 5) & 63) * 4, (c & 31) * 8, opaque);
}

void gif_put_pixel(BITMAP* bmp, int x, int y, int colour, std::uint16_t x_offset,
                   std::uint16_t y_offset) {
    putpixel(bmp, x + x_offset, y + y_offset, colour);
}

} // namespace

void draw_line(const gif_draw_info& line, BITMAP* bmp, std::uint16_t x_offset,
               std::uint16_t y_offset) {
    const int row = line.frame_y + line.line_y;
    const int y = row + y_offset;
    const int x0 = line.frame_x + x_offset;
    const bool keyed = line.has_transparency;
    const int depth = bitmap_color_depth(bmp);
    const media::DepthColours colours(depth);
    if (depth == 32 && is_memory_bitmap(bmp)) {
        // The same pixels as the pixel-put, written straight into the clipped row.
        if (y < bmp->ct || y >= bmp->cb) return;
        auto* out = reinterpret_cast<std::uint32_t*>(bmp->line[y]);
        const int from = std::max(0, bmp->cl - x0);
        const int to = std::min(line.frame_width, bmp->cr - x0);
        for (int i = from; i < to; ++i) {
            const std::uint8_t index = line.pixels[i];
            if (keyed && index == line.transparent_index) continue;
            out[x0 + i] = static_cast<std::uint32_t>(
                widened(colours, gif_palette_entry(line.palette, index)));
        }
        return;
    }
    // Pixels are put as they stand, as the 32-bit path writes them, whatever the blend mode.
    const media::SolidDrawing solid;
    for (int i = 0; i < line.frame_width; ++i) {
        const std::uint8_t index = line.pixels[i];
        if (keyed && index == line.transparent_index) continue;
        gif_put_pixel(bmp, line.frame_x + i, row,
                      widened(colours, gif_palette_entry(line.palette, index)), x_offset, y_offset);
    }
}

} // namespace kaxo::gif
