/*
 * Decodes the stream strictly from front to back: header, a width table for proportional fonts,
 * then one bitmap per glyph. The glyphs are collected in an array that goes into a `FONT` only
 * once all have been read, so a failure on the way has to free what exists so far. The stream
 * closes itself through its owning pointer on each return.
 */
#include "linux/grx_font.h"

#include <allegro/internal/aintern.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kaxo::linux_program {

namespace {

constexpr std::uint32_t grx_magic = 0x19590214;
constexpr int skipped_header_bytes = 38;

struct PackfileCloser {
    void operator()(PACKFILE* f) const { pack_fclose(f); }
};

// Frees what a half-built font owns; the media library's own destructor takes over once the
// font is complete.
void free_glyphs(FONT_GLYPH** glyphs, int count) {
    // `count` is the number of glyphs already stored, which may be less than the array holds.
    for (int i = 0; i < count; ++i)
        std::free(glyphs[i]);
    std::free(glyphs);
}

} // namespace

FONT* read_grx_font(PACKFILE* stream) {
    if (!stream) return nullptr;
    std::unique_ptr<PACKFILE, PackfileCloser> f(stream);
    if (static_cast<std::uint32_t>(pack_igetl(f.get())) != grx_magic) return nullptr;
    // Read only to move past it.
    pack_igetl(f.get());
    const int width = pack_igetw(f.get());
    const int height = pack_igetw(f.get());
    const int first = pack_igetw(f.get());
    const int last = pack_igetw(f.get());
    const bool fixed = pack_igetw(f.get()) != 0;
    // Both ends count: 32 to 126 gives 95 glyphs. A reversed range gives an empty font.
    const int count = last >= first ? last - first + 1 : 0;
    for (int i = 0; i < skipped_header_bytes; ++i)
        if (pack_getc(f.get()) == EOF) return nullptr;

    std::vector<int> widths(count, width);
    if (!fixed)
        for (int& w : widths)
            w = pack_igetw(f.get());

    // At least one entry is requested, since calloc may return null for zero and that would look
    // like a lack of memory.
    auto** glyphs = static_cast<FONT_GLYPH**>(std::calloc(count ? count : 1, sizeof(FONT_GLYPH*)));
    if (!glyphs) return nullptr;
    for (int i = 0; i < count; ++i) {
        // Each row fills whole bytes: 9 pixels take 2, so a height of 16 needs 32.
        const int bytes = height * ((widths[i] + 7) / 8);
        auto* glyph = static_cast<FONT_GLYPH*>(std::calloc(1, sizeof(FONT_GLYPH) + bytes));
        if (!glyph) {
            free_glyphs(glyphs, i);
            return nullptr;
        }
        glyph->w = static_cast<short>(widths[i]);
        glyph->h = static_cast<short>(height);
        glyphs[i] = glyph;
        if (pack_fread(glyph->dat, bytes, f.get()) != bytes) {
            // This glyph is already in the array, hence `i + 1`; in the failed allocation above it
            // was not.
            free_glyphs(glyphs, i + 1);
            return nullptr;
        }
    }
    auto* data = static_cast<FONT_MONO_DATA*>(std::calloc(1, sizeof(FONT_MONO_DATA)));
    auto* font_record = static_cast<FONT*>(std::calloc(1, sizeof(FONT)));
    if (!data || !font_record) {
        std::free(data);
        std::free(font_record);
        free_glyphs(glyphs, count);
        return nullptr;
    }
    data->begin = first;
    // The end is exclusive: 32 with 95 glyphs gives 127.
    data->end = first + count;
    data->glyphs = glyphs;
    font_record->data = data;
    font_record->height = height;
    font_record->vtable = font_vtable_mono;
    return font_record;
}

} // namespace kaxo::linux_program
