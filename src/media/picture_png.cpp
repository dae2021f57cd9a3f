// PNG files through libpng, into the same finished pixels as the other decoders: every kind of
// PNG (palette, grey, 16-bit, interlaced, with or without alpha) becomes 8-bit RGBA, without
// gamma correction, so that what another program wrote reads back as the same numbers.
#include "media/picture.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace kaxo::media {

namespace {

// Bounds on what libpng itself may allocate for ancillary chunks (text, profiles).
constexpr png_alloc_size_t max_chunk_bytes = 16 << 20;

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->bytes.size() - source->at < count) png_error(png, "missing data");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

[[noreturn]] void leave(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignore(png_structp, png_const_charp) {}

// This libpng allocates a text chunk's whole declared length (up to 2 GiB) before it reads a
// byte of it, whatever the chunk limit says. No allocation that a picture within our bounds
// needs comes near that limit (its rows take at most a few hundred kilobytes), so anything
// larger is refused: libpng then skips the chunk, and a file cut short of it is refused.
png_voidp allocate(png_structp, png_alloc_size_t size) {
    return size <= max_chunk_bytes + 1 ? std::malloc(size) : nullptr;
}

void release(png_structp, png_voidp memory) {
    std::free(memory);
}

// libpng leaves by a long jump at any error: nothing in this frame needs a destructor, and the
// vectors it fills belong to the caller.
bool read_png(png_structp png, png_infop info, PictureTarget& target, PictureShape& out,
              std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, max_picture_side, max_picture_side);
    png_set_chunk_malloc_max(png, max_chunk_bytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!plausible_picture_size(width, height)) return false;
    const int colour = png_get_color_type(png, info);
    out.alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Blue, green, red and alpha bytes make the little-endian 0xAARRGGBB of a picture.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    std::uint32_t* pixels = target.place(out.width, out.height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels + std::size_t{y} * width);
    png_read_image(png, rows.data());
    // A file cut short after its pixels has lost its end chunk.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::optional<PictureShape> decode_png(std::span<const std::uint8_t> file, PictureTarget& target) {
    constexpr std::size_t signature = 8;
    if (file.size() < signature || png_sig_cmp(file.data(), 0, signature) != 0) return std::nullopt;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, leave, ignore,
                                               nullptr, allocate, release);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    Source source{file};
    png_set_read_fn(png, &source, read_bytes);
    PictureShape picture;
    std::vector<png_bytep> rows;
    bool read = false;
    try {
        read = read_png(png, info, target, picture, rows);
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return std::nullopt;
    return picture;
}

} // namespace kaxo::media
