#include "media/font_load.h"

#include "core/byte_reader.h"
#include "core/util.h"
#include "media/bitmap.h"
#include "media/image_load.h"
#include "media/picture.h"
#include "media/picture_formats.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <strings.h>
#include <utility>
#include <vector>

namespace kaxo::media {

namespace {

constexpr std::uint32_t grx_magic = 0x19590214;
constexpr std::size_t header_size = 56;
// Larger glyphs than these are no font but a damaged header.
constexpr int max_glyph_side = 1024;
constexpr int max_code = 0xFFFF;

// Frees a half-built font the way the media library frees a whole one.
struct MonoFont {
    FONT* font = nullptr;
    FONT_MONO_DATA* data = nullptr;
    int count = 0;
    ~MonoFont() {
        if (data) {
            for (int i = 0; i < count; ++i)
                std::free(data->glyphs[i]);
            std::free(data->glyphs);
            std::free(data);
        }
        std::free(font);
    }
    FONT* release() {
        data = nullptr;
        return std::exchange(font, nullptr);
    }
};

int row_bytes(int width) {
    return (width + 7) / 8;
}

// The media library draws a glyph of width 0 as one of 65536 columns. A font that has such
// glyphs gets the library's own methods but for drawing, which passes over them: they have no
// pixels and advance by nothing.
const FONT_GLYPH* glyph_of(const FONT* f, int code) {
    for (const auto* range = static_cast<const FONT_MONO_DATA*>(f->data); range;
         range = range->next)
        if (code >= range->begin && code < range->end) return range->glyphs[code - range->begin];
    return nullptr;
}

int render_char_or_nothing(const FONT* f, int code, int fg, int bg, BITMAP* bmp, int x, int y) {
    const FONT_GLYPH* glyph = glyph_of(f, code);
    if (!glyph) glyph = glyph_of(f, allegro_404_char);
    if (!glyph || glyph->w == 0) return 0;
    return font_vtable_mono->render_char(f, code, fg, bg, bmp, x, y);
}

void render_or_nothing(const FONT* f, const char* text, int fg, int bg, BITMAP* bmp, int x, int y) {
    acquire_bitmap(bmp);
    if (fg < 0 && bg >= 0) {
        // The library's way for a coloured background behind glyphs in the mask colour.
        rectfill(bmp, x, y, x + text_length(f, text) - 1, y + text_height(f) - 1, bg);
        bg = -1;
    }
    const char* p = text;
    while (const int code = ugetxc(&p))
        x += render_char_or_nothing(f, code, fg, bg, bmp, x, y);
    release_bitmap(bmp);
}

FONT_VTABLE* zero_width_vtable() {
    static FONT_VTABLE table = [] {
        FONT_VTABLE t = *font_vtable_mono;
        t.render_char = render_char_or_nothing;
        t.render = render_or_nothing;
        return t;
    }();
    return &table;
}

// The colour conversion that the library's font loader sets for the pictures it reads.
constexpr int font_conversion = COLORCONV_MOST | COLORCONV_KEEP_TRANS;

// A BIOS font is 256 glyphs of 8 × 8 or 8 × 16 pixels, a byte a row; the library takes any other
// size for the larger kind and leaves what the file lacks uninitialised.
constexpr long bios_font_sizes[] = {256 * 8, 256 * 16};

// The library takes the glyphs of a font picture from a grid of cells drawn in a border colour
// (index 255, or yellow in true colour): a cell starts at a border pixel with border to its right
// and below and a glyph pixel diagonally in. It reads the first glyph of a picture without one
// from memory that it never filled, so such pictures are refused first.
bool has_glyph_corner(BITMAP* bmp) {
    const int depth = bitmap_color_depth(bmp);
    const int border = depth == 8 ? 255 : makecol_depth(depth, 255, 255, 0);
    for (int y = 0; y + 1 < bmp->h; ++y)
        for (int x = 0; x + 1 < bmp->w; ++x)
            if (getpixel(bmp, x, y) == border && getpixel(bmp, x + 1, y) == border &&
                getpixel(bmp, x, y + 1) == border && getpixel(bmp, x + 1, y + 1) != border)
                return true;
    return false;
}

// A font picture of the program's formats (BMP, PCX, TGA) as the library's loader would give it to
// its font loader: palette indices for pictures that store them, true colour at the depth that the
// font loader's colour conversion asks for, with the alpha channel of a picture that has one.
// Decoded once, by our decoder; nullptr for a damaged picture or one whose runs reach past their
// rows.
struct FontPicture final : PictureTarget {
    std::vector<std::uint32_t> pixels;
    std::uint32_t* place(int width, int height) override {
        pixels.resize(static_cast<std::size_t>(width) * height);
        return pixels.data();
    }
    bool wants_indices() const override { return true; }
};

BitmapPtr font_picture(const char* path, const char* type) {
    const Buffer file = read_file(path);
    if (!file) return nullptr;
    FontPicture picture;
    const std::optional<PictureShape> shape = decode_picture_into(file.bytes(), type, picture);
    if (!shape || shape->cut) return nullptr;
    const int width = shape->width, height = shape->height;
    const std::uint32_t* in = picture.pixels.data();
    if (shape->indexed) {
        BitmapPtr bmp = new_bitmap(8, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bmp->line[y][x] = static_cast<std::uint8_t>(*in++);
        return bmp;
    }
    BitmapPtr bmp = new_bitmap(32, width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bmp->line[y]);
        for (int x = 0; x < width; ++x, ++in) {
            const std::uint32_t p = *in;
            row[x] = shape->alpha ? makeacol32(p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24)
                                  : makecol32(p >> 16 & 255, p >> 8 & 255, p & 255);
        }
    }
    const int conversion = get_color_conversion();
    set_color_conversion(font_conversion);
    const int depth = _color_load_depth(shape->alpha ? 32 : 24, shape->alpha);
    set_color_conversion(conversion);
    // The library's own step from a loaded picture to the depth asked for.
    return BitmapPtr(_fixup_loaded_bitmap(bmp.release(), nullptr, depth));
}

// The font drawn in a picture; nullptr for a picture without a glyph. Pictures of a type that our
// decoders know come from them, others (LBM) from the library's loader.
FONT* font_from_picture(const char* path, const char* type) {
    BitmapPtr bmp;
    if (type) {
        bmp = font_picture(path, type);
    } else {
        const int conversion = get_color_conversion();
        set_color_conversion(font_conversion);
        bmp.reset(load_bitmap(path, nullptr));
        set_color_conversion(conversion);
    }
    if (!bmp || !has_glyph_corner(bmp.get())) return nullptr;
    return grab_font_from_bitmap(bmp.get());
}

// The file's first bytes and its size, or false when it cannot be read.
bool file_head(const char* path, unsigned char (&head)[4], long& size) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    const bool sized = std::fseek(file, 0, SEEK_END) == 0 && (size = std::ftell(file)) >= 0;
    std::fclose(file);
    if (got < sizeof head) std::memset(head + got, 0, sizeof head - got);
    return sized;
}

} // namespace

FONT* font_from_grx(std::span<const std::uint8_t> bytes) {
    try {
        ByteReader in(bytes);
        require(in.le32() == grx_magic);
        in.skip(4);
        const int width = in.le16();
        const int height = in.le16();
        const int first = in.le16();
        const int last = in.le16();
        const bool fixed = in.le16() != 0;
        in.seek(header_size);
        require(height != 0 && height <= max_glyph_side && width <= max_glyph_side &&
                last >= first && last <= max_code && (!fixed || width != 0));
        const int count = last - first + 1;

        ByteReader widths(fixed ? std::span<const std::uint8_t>{}
                                : in.take(2 * static_cast<std::size_t>(count)));
        bool zero_width = false;
        MonoFont built;
        built.font = static_cast<FONT*>(std::calloc(1, sizeof(FONT)));
        built.data = static_cast<FONT_MONO_DATA*>(std::calloc(1, sizeof(FONT_MONO_DATA)));
        if (built.data)
            built.data->glyphs = static_cast<FONT_GLYPH**>(
                std::calloc(static_cast<std::size_t>(count), sizeof(void*)));
        if (!built.font || !built.data || !built.data->glyphs) return nullptr;
        for (int i = 0; i < count; ++i) {
            const int w = fixed ? width : widths.le16();
            require(w <= max_glyph_side);
            const std::span<const std::uint8_t> rows =
                in.take(static_cast<std::size_t>(height) * row_bytes(w));
            auto* glyph = static_cast<FONT_GLYPH*>(std::malloc(sizeof(FONT_GLYPH) + rows.size()));
            if (!glyph) return nullptr;
            zero_width = zero_width || w == 0;
            glyph->w = static_cast<short>(w);
            glyph->h = static_cast<short>(height);
            std::memcpy(glyph->dat, rows.data(), rows.size());
            built.data->glyphs[i] = glyph;
            built.count = i + 1;
        }
        built.data->begin = first;
        built.data->end = last + 1;
        built.font->data = built.data;
        built.font->height = height;
        built.font->vtable = zero_width ? zero_width_vtable() : font_vtable_mono;
        return built.release();
    } catch (const BadBytes&) {
        return nullptr;
    }
}

FONT* load_font_file(const char* path) {
    unsigned char head[4];
    long size = 0;
    if (!file_head(path, head, size)) return nullptr;
    const std::uint32_t magic = ByteReader(head).le32();
    // The library's own reader of these files trusts their sizes.
    if (magic == grx_magic) return font_load_grx_pf(pack_fopen(path, F_READ));
    if (strcasecmp(ut_file_extension(path), "fnt") == 0) {
        if (size != bios_font_sizes[0] && size != bios_font_sizes[1]) return nullptr;
        return load_font(path, nullptr, nullptr);
    }
    // Fonts drawn in pictures.
    const char* extension = ut_file_extension(path);
    if (const PictureFormat* format = find_picture_format(extension); format && format->fonts)
        return font_from_picture(path, format->types[0]);
    if (strcasecmp(extension, "lbm") == 0) return font_from_picture(path, nullptr);
    return load_font(path, nullptr, nullptr);
}

} // namespace kaxo::media

extern "C" FONT* font_load_grx_pf(PACKFILE* stream) {
    if (!stream) return nullptr;
    FONT* font = nullptr;
    try {
        const kaxo::media::StreamBytes bytes = kaxo::media::read_stream(stream);
        font = kaxo::media::font_from_grx(bytes);
    } catch (const std::bad_alloc&) {
    }
    pack_fclose(stream);
    return font;
}
