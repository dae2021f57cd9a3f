#include "media/image_load.h"

#include "core/buffer.h"
#include "core/save.h"
#include "core/streams.h"
#include "core/util.h"
#include "media/bitmap.h"
#include "media/image_codecs.h"
#include "media/jpeg_check.h"
#include "media/media.h"
#include "media/picture.h"

#include <allegro.h>
#include <jpgalleg.h>
#include <loadpng.h>

#include <climits>
#include <cstring>
#include <new>
#include <strings.h>

namespace kaxo::media {

namespace {

constexpr long read_step = 65536;
constexpr long max_read_step = 16 << 20;

std::span<const ImageCodec> codecs;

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
    blit(full.get(), converted.get(), 0, 0, 0, 0, full->w, full->h);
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

BITMAP* load_picture(PACKFILE* stream, const char* type) {
    const StreamBytes bytes = read_stream(stream);
    BitmapPixels target;
    const std::optional<PictureShape> shape = decode_picture_into(bytes, type, target);
    if (!shape) return nullptr;
    to_library_order(target.bmp.get());
    return shape->alpha ? target.bmp.release() : screen_bitmap(std::move(target.bmp));
}

// The JPEG add-on decodes in the current colour depth and leaves the alpha byte of 32-bit
// pixels 0: it decodes in 32 bits here, and every pixel is made opaque.
BITMAP* load_jpeg(PACKFILE* stream) {
    StreamBytes read = read_stream(stream);
    std::vector<std::uint8_t> mended = jpeg_for_decoder(read);
    const std::span<std::uint8_t> bytes =
        mended.empty() ? std::span<std::uint8_t>(read) : std::span<std::uint8_t>(mended);
    const std::size_t length = jpeg_length(bytes);
    if (length == 0 || length > INT_MAX) return nullptr;
    const int depth = get_color_depth();
    set_color_depth(32);
    BitmapPtr full(load_memory_jpg(bytes.data(), static_cast<int>(length), nullptr));
    set_color_depth(depth);
    if (!full || bitmap_color_depth(full.get()) != 32) return nullptr;
    for (int y = 0; y < full->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(full->line[y]);
        for (int x = 0; x < full->w; ++x)
            row[x] |= std::uint32_t{255} << _rgb_a_shift_32;
    }
    return screen_bitmap(std::move(full));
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

bool image_file_is_plausible(const char* path) {
    const char* extension = ut_file_extension(path);
    if (!same_type(extension, "bmp") && !same_type(extension, "pcx") &&
        !same_type(extension, "tga"))
        return true;
    const Buffer file = read_file(path);
    if (!file) return false;
    // The library's own reader reads the file after this check: runs that reach past their rows
    // are what it would write past its bitmap.
    const std::optional<Picture> picture = decode_picture({file.data(), file.size()}, extension);
    return picture && !picture->cut;
}

void set_image_codecs(std::span<const ImageCodec> table) {
    codecs = table;
}

const ImageCodec* find_image_codec(std::string_view type) {
    for (const ImageCodec& codec : codecs) {
        for (const char* name : codec.types) {
            if (same_type(type, name)) return &codec;
        }
    }
    return nullptr;
}

int save_image_file(LibrarySaver save, const char* path, BITMAP* bmp, const RGB* palette) {
    // The savers write to a name only, so they write a file of their own, which is then saved
    // as every file is. They overlook a failed write of the file's last bytes, which their
    // stream makes only when it closes the file; the stream leaves that error in the library's
    // error number.
    const Saved saved = save_through_file(path, [&](const char* name) {
        *allegro_errno = 0;
        return save(name, bmp, palette) == 0 && *allegro_errno == 0;
    });
    return saved.error;
}

void register_jpeg_type(js_State*) {
    jpgalleg_init();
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
        for (const char* decoded : {"bmp", "pcx", "tga", "png"})
            if (same_type(name, decoded)) return load_picture(stream, decoded);
        if (same_type(name, "jpg")) return load_jpeg(stream);
        if (const ImageCodec* codec = find_image_codec(name)) return codec->load(stream);
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}
