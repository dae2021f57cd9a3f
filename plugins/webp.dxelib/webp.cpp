/*
 * Turns a WEBP stream into a 32-bit Allegro bitmap, and a bitmap into a lossy WEBP file. Loading
 * reads the whole stream, tests the picture size in its header, decodes to RGBA and copies the
 * pixels into the channel order that Allegro uses at run time. Saving goes the other way, from
 * true-colour bytes through the encoder to `save_file`. Both directions catch `std::bad_alloc`, so
 * a lack of memory comes back as nullptr or ENOMEM.
 */
#include "webp.h"

#include "core/save.h"
#include "media/bitmap.h"
#include "media/image_load.h"

#include <allegro.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <new>

namespace kaxo::webp {

namespace {

constexpr int rgba = 4;
constexpr float quality = 95.0f;

// Blocks that libwebp allocates have to go back through WebPFree, not through delete.
struct WebpFree {
    void operator()(std::uint8_t* p) const noexcept { WebPFree(p); }
};
using WebpBytes = std::unique_ptr<std::uint8_t, WebpFree>;

} // namespace

BITMAP* load_pf(PACKFILE* stream) {
    try {
        const media::StreamBytes bytes = media::read_stream(stream);
        int w = 0, h = 0;
        // A few bytes of a valid file can ask for a picture of 16383 x 16383, a gigabyte of
        // pixels: larger pictures than the other formats' are refused as theirs are.
        if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h) ||
            !media::plausible_picture_size(w, h))
            return nullptr;
        const WebpBytes pixels(WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h));
        if (!pixels) return nullptr;
        media::BitmapPtr bmp = media::new_bitmap(32, w, h);
        const std::uint8_t* p = pixels.get();
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = bmp->line[y];
            for (int x = 0; x < w; ++x, p += rgba) {
                // A shift is a bit position and a channel takes 8 bits, so a shift of 16 means
                // byte 2 of the pixel.
                std::uint8_t* q = row + x * rgba;
                q[_rgb_r_shift_32 / 8] = p[0];
                q[_rgb_g_shift_32 / 8] = p[1];
                q[_rgb_b_shift_32 / 8] = p[2];
                q[_rgb_a_shift_32 / 8] = p[3];
            }
        }
        return bmp.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Saved save_bitmap(BITMAP* bmp, const char* path) {
    try {
        // The row stride `bmp->w * rgba` is passed as an int, so the width may be at most INT_MAX
        // / 4, which is 536870911.
        if (bmp->w <= 0 || bmp->h <= 0 || bmp->w > INT_MAX / rgba) return Saved::failure(EIO);
        const std::vector<std::uint8_t> pixels = media::true_colours(bmp);
        std::uint8_t* encoded = nullptr;
        const std::size_t size =
            WebPEncodeRGBA(pixels.data(), bmp->w, bmp->h, bmp->w * rgba, quality, &encoded);
        // Owns the block before the result is tested, so it is freed on the failure return and
        // after `save_file` alike.
        const WebpBytes owner(encoded);
        if (size == 0 || !encoded) return Saved::failure(EIO);
        return save_file(path, {encoded, size});
    } catch (const std::bad_alloc&) {
        return Saved::failure(ENOMEM);
    }
}

} // namespace kaxo::webp
