#include "media/transparency.h"

#include "core/kaxo.h"
#include "media/blend.h"
#include "media/palette_map.h"

#include <allegro.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace kaxo::media {

namespace {

int installed_mode = 0;
bool translucent = false;

// The blender as the media library calls it: source, destination and its global alpha, which
// our blenders ignore.
template <class Blender>
unsigned long library_blender(unsigned long x, unsigned long y, unsigned long) {
    return Blender::apply(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

BLENDER_FUNC library_blender_of(int mode) {
    return with_blender(
        mode, [](auto blender) -> BLENDER_FUNC { return library_blender<decltype(blender)>; });
}

bool is_plain_32(BITMAP* bmp) {
    return is_memory_bitmap(bmp) && bitmap_color_depth(bmp) == 32;
}

std::uint32_t* row32(BITMAP* bmp, int y) {
    return reinterpret_cast<std::uint32_t*>(bmp->line[y]);
}

// The clip rectangle as half-open ranges.
struct Clip {
    int left, top, right, bottom;
};
Clip clip_of(BITMAP* bmp) {
    if (!bmp->clip) return {0, 0, bmp->w, bmp->h};
    return {bmp->cl, bmp->ct, bmp->cr, bmp->cb};
}

std::uint32_t to_argb(int depth, int c) {
    if (depth == 32) return static_cast<std::uint32_t>(c);
    return alpha_mask |
           static_cast<std::uint32_t>(getr_depth(depth, c) << 16 | getg_depth(depth, c) << 8 |
                                      getb_depth(depth, c));
}

int from_argb(const DepthColours& colours, int depth, std::uint32_t c) {
    if (depth == 32) return static_cast<int>(c);
    return colours((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
}

// Four pixels at a time. Red and blue, and alpha and green, sit in the two 16-bit halves of a
// 32-bit lane, and each of (d x (256 - a) + s x a) >> 8 fits in its half: so 16-bit products do
// it, which the baseline vector units multiply cheaply (a 32-bit one costs them several
// shuffles).
using Lanes16 = std::uint16_t __attribute__((vector_size(16)));
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
constexpr int pixels_per_step = 4;
constexpr std::uint32_t low_bytes = 0x00FF00FF;

Pixels4 halves_times(Pixels4 x, Pixels4 factor) {
    return reinterpret_cast<Pixels4>(reinterpret_cast<Lanes16>(x) *
                                     reinterpret_cast<Lanes16>(factor));
}

Pixels4 alpha_step(Pixels4 c, Pixels4 d, std::uint32_t skipped) {
    const Pixels4 a = (c >> 24) | (c >> 24) << 16;
    const Pixels4 keep = 0x01000100 - a;
    const Pixels4 red_blue =
        (halves_times(d & low_bytes, keep) + halves_times(c & low_bytes, a)) >> 8 & low_bytes;
    const Pixels4 green =
        (halves_times(d >> 8 & low_bytes, keep) + halves_times(c >> 8 & low_bytes, a)) & 0x0000FF00;
    const Pixels4 mixed = red_blue | green | alpha_mask;
    const Pixels4 kept = c > opaque_threshold ? c : mixed;
    return c == skipped ? d : kept;
}

// One row of a sprite in mode 1, on rows that do not overlap. The same as `blend_alpha` for
// every pixel but the sprite's mask colour, which leaves the target as it is.
void alpha_row(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count,
               std::uint32_t skipped) {
    int i = 0;
    for (; i + pixels_per_step <= count; i += pixels_per_step) {
        Pixels4 c, d;
        std::memcpy(&c, from + i, sizeof c);
        std::memcpy(&d, to + i, sizeof d);
        const Pixels4 out = alpha_step(c, d, skipped);
        std::memcpy(to + i, &out, sizeof out);
    }
    for (; i < count; ++i)
        if (from[i] != skipped) to[i] = blend_alpha(from[i], to[i]);
}

} // namespace

void update_transparency() {
    const int mode = Kaxo.transparency;
    if (is_blend_mode(mode)) {
        BLENDER_FUNC blender = library_blender_of(mode);
        set_blender_mode(blender, blender, blender, 0, 0, 0, 0);
        installed_mode = mode;
        translucent = true;
        drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    } else {
        translucent = false;
        drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
    }
}

SolidWhenOpaque::SolidWhenOpaque(std::int32_t colour) {
    if (translucent && installed_mode == alpha_blend_mode &&
        is_opaque(static_cast<std::uint32_t>(colour))) {
        drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
        switched_ = true;
    }
}

SolidWhenOpaque::~SolidWhenOpaque() {
    if (switched_) drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
}

SolidDrawing::SolidDrawing() {
    if (translucent) drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}

SolidDrawing::~SolidDrawing() {
    if (translucent) drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
}

void draw_text(BITMAP* target, const FONT* f, const char* text, int x, int y, std::int32_t fg,
               std::int32_t bg) {
    constexpr std::int32_t no_background = -1;
    if (bg < 0 && bg != no_background) {
        // The library takes every negative background for none.
        const int w = text_length(f, text);
        if (w > 0) fill_rect(target, x, y, x + w - 1, y + text_height(f) - 1, bg);
        bg = no_background;
    }
    textout_ex(target, f, text, x, y, fg, bg);
}

void fill_rect(BITMAP* target, int x1, int y1, int x2, int y2, std::int32_t colour) {
    const SolidWhenOpaque solid(colour);
    if (!translucent || solid.active() || !is_plain_32(target)) {
        rectfill(target, x1, y1, x2, y2, colour);
        return;
    }
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const Clip clip = clip_of(target);
    const int left = std::max(x1, clip.left);
    const int right = std::min(x2 + 1, clip.right);
    const int top = std::max(y1, clip.top);
    const int bottom = std::min(y2 + 1, clip.bottom);
    if (left >= right || top >= bottom) return;
    const auto src = static_cast<std::uint32_t>(colour);
    with_blender(installed_mode, [&](auto blender) {
        using Blender = decltype(blender);
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row = row32(target, y);
            for (int x = left; x < right; ++x)
                row[x] = Blender::apply(src, row[x]);
        }
    });
}

void draw_translucent(BITMAP* target, BITMAP* sprite, int x, int y) {
    const Clip clip = clip_of(target);
    const int left = std::max(x, clip.left);
    const int top = std::max(y, clip.top);
    const int right = std::min(x + sprite->w, clip.right);
    const int bottom = std::min(y + sprite->h, clip.bottom);
    if (left >= right || top >= bottom) return;
    const int mode = installed_mode ? installed_mode : alpha_blend_mode;
    const int sprite_depth = bitmap_color_depth(sprite);
    const int target_depth = bitmap_color_depth(target);
    const int mask = bitmap_mask_color(sprite);

    const bool plain_32 = sprite_depth == 32 && is_plain_32(target) && is_memory_bitmap(sprite);
    if (plain_32 && mode == alpha_blend_mode && sprite != target) {
        for (int ty = top; ty < bottom; ++ty)
            alpha_row(row32(sprite, ty - y) + (left - x), row32(target, ty) + left, right - left,
                      static_cast<std::uint32_t>(mask));
        return;
    }
    if (plain_32) {
        with_blender(mode, [&](auto blender) {
            using Blender = decltype(blender);
            for (int ty = top; ty < bottom; ++ty) {
                const std::uint32_t* from = row32(sprite, ty - y) + (left - x);
                std::uint32_t* to = row32(target, ty);
                for (int tx = left; tx < right; ++tx, ++from) {
                    const std::uint32_t c = *from;
                    if (c != static_cast<std::uint32_t>(mask)) to[tx] = Blender::apply(c, to[tx]);
                }
            }
        });
        return;
    }
    // Any other pair of depths: each pixel travels as a 32-bit colour, so that no format is
    // read as another. The blended pixel is written as it stands.
    const SolidDrawing solid;
    const DepthColours colours(target_depth);
    for (int ty = top; ty < bottom; ++ty) {
        for (int tx = left; tx < right; ++tx) {
            const int c = getpixel(sprite, tx - x, ty - y);
            if (c == mask) continue;
            const std::uint32_t src = to_argb(sprite_depth, c);
            const std::uint32_t dst = to_argb(target_depth, getpixel(target, tx, ty));
            putpixel(target, tx, ty, from_argb(colours, target_depth, blend_pixel(mode, src, dst)));
        }
    }
}

} // namespace kaxo::media
