#include "media/font_load.h"

#include "media/image_load.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kaxo::media {

namespace {

constexpr std::uint32_t grx_magic = 0x19590214;
constexpr std::size_t header_size = 56;
// Larger glyphs than these are no font but a damaged header.
constexpr int max_glyph_side = 1024;
constexpr int max_code = 0xFFFF;

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::uint16_t u16() {
        const std::uint16_t v = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | static_cast<std::uint32_t>(u16()) << 16;
    }
    void skip_to(std::size_t at) { at_ = at; }
    const std::uint8_t* take(std::size_t n) {
        const std::uint8_t* p = bytes_.data() + at_;
        at_ += n;
        return p;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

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

} // namespace

FONT* font_from_grx(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    if (!in.has(header_size) || in.u32() != grx_magic) return nullptr;
    (void)in.u32();
    const int width = in.u16();
    const int height = in.u16();
    const int first = in.u16();
    const int last = in.u16();
    const bool fixed = in.u16() != 0;
    in.skip_to(header_size);
    if (height == 0 || height > max_glyph_side || width > max_glyph_side || last < first ||
        last > max_code || (fixed && width == 0))
        return nullptr;
    const int count = last - first + 1;

    const std::uint8_t* widths = nullptr;
    if (!fixed) {
        if (!in.has(2 * static_cast<std::size_t>(count))) return nullptr;
        widths = in.take(2 * static_cast<std::size_t>(count));
    }
    MonoFont built;
    built.font = static_cast<FONT*>(std::calloc(1, sizeof(FONT)));
    built.data = static_cast<FONT_MONO_DATA*>(std::calloc(1, sizeof(FONT_MONO_DATA)));
    if (built.data)
        built.data->glyphs =
            static_cast<FONT_GLYPH**>(std::calloc(static_cast<std::size_t>(count), sizeof(void*)));
    if (!built.font || !built.data || !built.data->glyphs) return nullptr;
    for (int i = 0; i < count; ++i) {
        const int w = fixed ? width : (widths[2 * i] | widths[2 * i + 1] << 8);
        if (w > max_glyph_side) return nullptr;
        const auto size = static_cast<std::size_t>(height) * row_bytes(w);
        if (!in.has(size)) return nullptr;
        auto* glyph = static_cast<FONT_GLYPH*>(std::malloc(sizeof(FONT_GLYPH) + size));
        if (!glyph) return nullptr;
        glyph->w = static_cast<short>(w);
        glyph->h = static_cast<short>(height);
        std::memcpy(glyph->dat, in.take(size), size);
        built.data->glyphs[i] = glyph;
        built.count = i + 1;
    }
    built.data->begin = first;
    built.data->end = last + 1;
    built.font->data = built.data;
    built.font->height = height;
    built.font->vtable = font_vtable_mono;
    return built.release();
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
