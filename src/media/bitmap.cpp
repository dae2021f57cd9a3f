/*
 * Makes bitmaps, reads their pixels and ties their lifetime to script objects. A bitmap starts out
 * owned by a BitmapPtr; push_bitmap() hands it to a script object, and from then on the garbage
 * collector frees it through Bitmap_finalize(). Drawing goes to Kaxo.current_bm, a plain pointer
 * that owns nothing, so the finalizer has to move it away from a bitmap that is about to go.
 */
#include "media/bitmap.h"

#include "core/kaxo.h"
#include "core/log.h"

#include <allegro.h>

#include <climits>
#include <cstdint>
#include <new>

namespace kaxo::media {

namespace {
// The media library computes a bitmap's size and its row offsets in `int`; room is left for its
// row table and padding, so that no size that passes here can overflow there.
constexpr std::uint64_t max_bitmap_bytes = INT_MAX / 2;
// The deepest format sets the size for all depths, so a 16-bit bitmap is held to the limit of a
// 32-bit one.
constexpr int max_bytes_per_pixel = 4;
} // namespace

void BitmapDeleter::operator()(BITMAP* bmp) const noexcept {
    destroy_bitmap(bmp);
}

BitmapPtr new_bitmap(int depth, int width, int height) {
    if (width < 0 || height < 0) throw std::bad_alloc();
    // One extra row is counted as reserve. 16383 x 16383 gives 1073676288 bytes and passes the
    // limit of 1073741823; 16384 x 16384 gives 1073807360 and is refused.
    const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height + 1) *
                       max_bytes_per_pixel;
    if (bytes > max_bitmap_bytes) throw std::bad_alloc();
    BitmapPtr bmp(create_bitmap_ex(depth, width, height));
    if (!bmp) throw std::bad_alloc();
    return bmp;
}

std::vector<std::uint8_t> true_colours(BITMAP* bmp) {
    const int depth = bitmap_color_depth(bmp);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bmp->w) * bmp->h * 4);
    std::uint8_t* p = out.data();
    for (int y = 0; y < bmp->h; ++y) {
        for (int x = 0; x < bmp->w; ++x) {
            // The value is in the bitmap's own format, so its depth decides how it is taken apart;
            // an 8-bit pixel is looked up in the current palette.
            const int c = getpixel(bmp, x, y);
            if (depth == 32) {
                *p++ = static_cast<std::uint8_t>(getr32(c));
                *p++ = static_cast<std::uint8_t>(getg32(c));
                *p++ = static_cast<std::uint8_t>(getb32(c));
                *p++ = static_cast<std::uint8_t>(geta32(c));
            } else {
                *p++ = static_cast<std::uint8_t>(getr_depth(depth, c));
                *p++ = static_cast<std::uint8_t>(getg_depth(depth, c));
                *p++ = static_cast<std::uint8_t>(getb_depth(depth, c));
                *p++ = 255;
            }
        }
    }
    return out;
}

BITMAP* target() {
    return Kaxo.current_bm;
}

BITMAP* to_bitmap(js_State* J, int index) {
    if (!js_isuserdata(J, index, bitmap_tag)) return nullptr;
    return static_cast<BITMAP*>(js_touserdata(J, index, bitmap_tag));
}

void push_bitmap(js_State* J, BitmapPtr bmp, const char* filename, script::Prototype prototype) {
    BITMAP* raw = bmp.get();
    script::push_userdata(J, bitmap_tag, raw, Bitmap_finalize, prototype);
    // Released only after the object exists: if the push throws, `bmp` still frees the bitmap.
    // `bmp` is null afterwards, hence `raw` below.
    bmp.release();
    script::push(J, std::string_view(filename));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    script::push(J, static_cast<double>(raw->w));
    script::define_property(J, -2, "width", script::descriptive_attributes);
    script::push(J, static_cast<double>(raw->h));
    script::define_property(J, -2, "height", script::descriptive_attributes);
}

} // namespace kaxo::media

extern "C" void Bitmap_finalize(js_State*, void* data) {
    auto* bmp = static_cast<BITMAP*>(data);
    // Without this switch, the next drawing call would write into freed memory.
    if (bmp == Kaxo.current_bm) {
        Kaxo.current_bm = Kaxo.render_bm;
        kaxo::message(">>> GC of current render Bitmap!\n");
    }
    destroy_bitmap(bmp);
}
