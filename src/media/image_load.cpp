#include "media/image_load.h"

#include "core/buffer.h"
#include "core/save.h"
#include "core/streams.h"
#include "core/util.h"
#include "media/bitmap.h"
#include "media/media.h"
#include "media/palette_map.h"
#include "media/picture.h"
#include "media/picture_formats.h"

#include <allegro.h>
#include <loadpng.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace kaxo::media {

namespace {

constexpr long read_step = 65536;
constexpr long max_read_step = 16 << 20;

std::span<const PictureFormat> formats = media_picture_formats;

bool same_type(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// The PNG library would correct the gamma of files that carry one, so that what another
// program wrote would not read back as the same numbers.
void keep_png_values() {
    _png_screen_gamma = 0.0;
}

// Opaque pictures come in the screen's depth, as the media library's own loaders give them, so
// that their pixel values are the screen's; at 8 bits each pixel takes the nearest colour of the
// screen's palette. Pictures with an alpha channel of their own keep it in 32 bits.
BITMAP* screen_bitmap(BitmapPtr full) {
    const int depth = get_color_depth();
    if (depth == 32) return full.release();
    BitmapPtr converted = new_bitmap(depth, full->w, full->h);
    blit_colours(full.get(), converted.get(), 0, 0, 0, 0, full->w, full->h);
    return converted.release();
}

// Decodes straight into a 32-bit bitmap, whose rows the media library keeps one after another.
struct BitmapPixels final : PictureTarget {
    BitmapPtr bmp;
    std::uint32_t* place(int width, int height) override {
        bmp = new_bitmap(32, width, height);
        auto* first = reinterpret_cast<std::uint32_t*>(bmp->line[0]);
        for (int y = 1; y < height; ++y)
            if (reinterpret_cast<std::uint32_t*>(bmp->line[y]) != first + std::ptrdiff_t{y} * width)
                throw std::bad_alloc();
        return first;
    }
};

// The pictures' 0xAARRGGBB in the media library's own places of the four components.
void to_library_order(BITMAP* bmp) {
    if (_rgb_r_shift_32 == 16 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 0 &&
        _rgb_a_shift_32 == 24)
        return;
    // The shifts are read once: a picture of the largest size has over a hundred million
    // pixels.
    const int r = _rgb_r_shift_32, g = _rgb_g_shift_32, b = _rgb_b_shift_32, a = _rgb_a_shift_32;
    for (int y = 0; y < bmp->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bmp->line[y]);
        for (int x = 0; x < bmp->w; ++x) {
            const std::uint32_t p = row[x];
            row[x] = (p >> 16 & 255) << r | (p >> 8 & 255) << g | (p & 255) << b | (p >> 24) << a;
        }
    }
}

BITMAP* bitmap_of(std::span<const std::uint8_t> bytes, const char* type) {
    BitmapPixels target;
    const std::optional<PictureShape> shape = decode_picture_into(bytes, type, target);
    if (!shape) return nullptr;
    to_library_order(target.bmp.get());
    return shape->alpha ? target.bmp.release() : screen_bitmap(std::move(target.bmp));
}

BITMAP* load_picture(PACKFILE* stream, const char* type) {
    return bitmap_of(read_stream(stream), type);
}

// The file loader of the media library's "jpg" type: the file read whole, then decoded as a
// stream of it is.
BITMAP* load_jpeg_file(const char* path, RGB*) {
    try {
        const Buffer file = read_file(path);
        return file ? bitmap_of(file.bytes(), "jpg") : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

StreamBytes read_stream(PACKFILE* stream) {
    StreamBytes bytes;
    long step = read_step;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + static_cast<std::size_t>(step));
        const long got = pack_fread(bytes.data() + used, step, stream);
        bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < step) return bytes;
        // Larger reads for larger files, so that a file of any size takes few of them.
        if (step < max_read_step) step *= 2;
    }
}

void set_picture_formats(std::span<const PictureFormat> table) {
    // A program's own table: more rows than the `Bitmap` class has savers for is its mistake.
    if (table.size() > most_picture_formats) std::abort();
    formats = table;
}

std::span<const PictureFormat> picture_formats() {
    return formats;
}

const PictureFormat* find_picture_format(std::string_view type) {
    for (const PictureFormat& format : formats) {
        for (const char* name : format.types) {
            if (same_type(type, name)) return &format;
        }
    }
    return nullptr;
}

Saved save_image_file(StreamSaver save, const char* path, BITMAP* bmp, const RGB* palette) {
    MemoryOutput output;
    PACKFILE* stream = output.open();
    if (!stream) return Saved::failure(ENOMEM);
    const int saved = save(stream, bmp, palette);
    pack_fclose(stream);
    if (output.failed()) return Saved::failure(ENOMEM);
    if (saved != 0) return Saved::failure(EIO);
    return save_file(path, output.bytes());
}

Saved save_image_file(NamedSaver save, const char* path, BITMAP* bmp, const RGB* palette) {
    // The saver overlooks a failed write of the file's last bytes, which its stream makes only
    // when it closes the file; the stream leaves that error in the library's error number.
    return save_through_memory(path, [&](const char* name) {
        *allegro_errno = 0;
        return save(name, bmp, palette) == 0 && *allegro_errno == 0;
    });
}

namespace {

Saved save_with(StreamSaver save, BITMAP* bmp, const char* path) {
    PALETTE palette;
    get_palette(palette);
    return save_image_file(save, path, bmp, palette);
}

} // namespace

Saved save_bmp_file(BITMAP* bmp, const char* path) {
    return save_with(save_bmp_pf, bmp, path);
}

Saved save_pcx_file(BITMAP* bmp, const char* path) {
    return save_with(save_pcx_pf, bmp, path);
}

Saved save_tga_file(BITMAP* bmp, const char* path) {
    return save_with(save_tga_pf, bmp, path);
}

Saved save_png_file(BITMAP* bmp, const char* path) {
    PALETTE palette;
    get_palette(palette);
    return save_image_file(save_png, path, bmp, palette);
}

void register_jpeg_type(js_State*) {
    register_bitmap_file_type("jpg", load_jpeg_file, nullptr);
}

void register_png_type(js_State*) {
    keep_png_values();
    register_png_file_type();
}

} // namespace kaxo::media

extern "C" BITMAP* image_load_pf(PACKFILE* stream, RGB* palette, const char* type) {
    using namespace kaxo::media;
    if (!stream || !type) return nullptr;
    const std::string_view name = type;
    try {
        (void)palette;
        if (const PictureFormat* format = find_picture_format(name))
            return format->load ? format->load(stream) : load_picture(stream, format->types[0]);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}
