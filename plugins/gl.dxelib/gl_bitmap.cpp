/*
 * Moves pixels between script arguments and RGBA byte buffers through the media library. Reading
 * finds the bitmap behind an argument by its userdata tag, converts its colours and pads the
 * buffer; writing makes a new script object under the guard.
 */
#include "gl_bitmap.h"

#include "media/bitmap.h"

#include <allegro.h>

namespace kaxo::gl {

namespace {

using media::bitmap_tag;
constexpr int bytes_per_pixel = 4;

BITMAP* bitmap_of(const script::Call& call, int i) {
    return static_cast<BITMAP*>(call.userdata(i, bitmap_tag));
}

} // namespace

bool is_bitmap(const script::Call& call, int i) {
    return call.is_userdata(i, bitmap_tag);
}

void bitmap_size(const script::Call& call, int i, int& width, int& height) {
    const BITMAP* bitmap = bitmap_of(call, i);
    width = bitmap->w;
    height = bitmap->h;
}

BitmapPixels bitmap_pixels(const script::Call& call, int i, std::uint64_t minimum_bytes) {
    BITMAP* bitmap = bitmap_of(call, i);
    BitmapPixels pixels{bitmap->w, bitmap->h, {}};
    const std::uint64_t own_bytes = static_cast<std::uint64_t>(pixels.width) *
                                    static_cast<std::uint64_t>(pixels.height) * bytes_per_pixel;
    // The colours that the bitmap's depth holds: a copy of the screen may have 8 or 16 bits.
    pixels.rgba = media::true_colours(bitmap);
    // The larger size wins, so no pixel is cut off: a 2 x 2 bitmap has 16 bytes, and a minimum of
    // 64 appends 48 zeros.
    pixels.rgba.resize(own_bytes > minimum_bytes ? own_bytes : minimum_bytes);
    return pixels;
}

void push_bitmap(js_State* J, std::span<const std::uint8_t> rgba, int width, int height) {
    script::guard(J, [&] { Bitmap_fromRGBA(J, rgba.data(), width, height); });
}

std::int32_t packed_colour(const std::uint8_t* rgba) {
    // Widened before shifting, since a shift by 24 could reach an int's sign bit. With shifts 16,
    // 8, 0 and 24, the bytes 255, 0, 0, 255 give 0xFFFF0000, returned as -65536.
    const std::uint32_t c = static_cast<std::uint32_t>(rgba[0]) << _rgb_r_shift_32 |
                            static_cast<std::uint32_t>(rgba[1]) << _rgb_g_shift_32 |
                            static_cast<std::uint32_t>(rgba[2]) << _rgb_b_shift_32 |
                            static_cast<std::uint32_t>(rgba[3]) << _rgb_a_shift_32;
    return static_cast<std::int32_t>(c);
}

} // namespace kaxo::gl
