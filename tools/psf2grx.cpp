// Converts a PC screen font (version 1 or 2, gzip-compressed or not) with a Unicode table into
// the fixed-width GRX bitmap font that the window console loads. Character codes 32 to 255 are
// taken as Latin-1; a code without a glyph gets the font's replacement glyph or '?'.
//
//     psf2grx input.psf.gz output.fnt
#include "core/byte_reader.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr std::uint32_t psf2_magic = 0x864AB572;
constexpr std::uint32_t grx_magic = 0x19590214;
// Bits of the mode byte in a version 1 header; version 2 has a flags word of its own.
constexpr int psf1_512_glyphs = 0x01;
constexpr int psf1_has_table = 0x02;
constexpr std::uint32_t psf2_has_table = 0x01;
constexpr int first_code = 32;
constexpr int last_code = 255;
constexpr char32_t replacement = 0xFFFD;
constexpr int grx_header_size = 56;

// `glyphs` holds the bitmaps back to back, `bytes_per_glyph` apart, and `glyph_of` gives a code
// point's index among them. Several code points may share one glyph.
struct Font {
    int width = 0, height = 0, bytes_per_glyph = 0;
    std::vector<std::uint8_t> glyphs;
    std::map<char32_t, int> glyph_of;
};

// gzread passes a file that is not gzip-compressed through unchanged, so both kinds take this
// path. It ends with 0 at the end of the file and with a negative number on an error; in that case
// `out` may already hold part of the data.
bool read_all(const char* path, std::vector<std::uint8_t>& out) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    std::array<std::uint8_t, 65536> block;
    int n;
    while ((n = gzread(f, block.data(), block.size())) > 0)
        out.insert(out.end(), block.begin(), block.begin() + n);
    const bool ok = n == 0;
    gzclose(f);
    return ok;
}

// One code point from UTF-8 that starts with `lead`; a sequence cut short by the end of the
// bytes ends there.
char32_t next_utf8(std::uint8_t lead, kaxo::ByteReader& in) {
    // The lead byte keeps the bits below its length mark, and each further byte adds six. For 0xE2
    // 0x82 0xAC, `extra` is 2 and the mask 0x0F, so c goes 2, 0x82, 0x20AC.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra ? lead & (0x3F >> extra) : lead;
    while (extra-- > 0 && in.left() > 0)
        c = c << 6 | (in.u8() & 0x3F);
    return c;
}

// Fills `font` from either version, and returns false for an unknown magic, a missing Unicode
// table or a BadBytes from the reader. `font` may be partly filled then, so use it only after
// true.
bool parse(std::span<const std::uint8_t> b, Font& font) {
    try {
        kaxo::ByteReader in(b);
        std::uint32_t count = 0;
        bool wide_table = false;
        if (b.size() >= 2 && b[0] == psf1_magic[0] && b[1] == psf1_magic[1]) {
            in.skip(2);
            const std::uint8_t mode = in.u8();
            count = mode & psf1_512_glyphs ? 512 : 256;
            if (!(mode & psf1_has_table)) return false;
            font.width = 8;
            // Version 1 glyphs are 8 pixels wide, one byte a row, so the one stored number is both
            // the height and the glyph's size.
            font.height = font.bytes_per_glyph = in.u8();
            wide_table = true;
        } else {
            if (in.le32() != psf2_magic) return false;
            in.skip(4); // version
            const std::uint32_t header = in.le32(), flags = in.le32();
            count = in.le32();
            font.bytes_per_glyph = static_cast<int>(in.le32());
            font.height = static_cast<int>(in.le32());
            font.width = static_cast<int>(in.le32());
            if (!(flags & psf2_has_table)) return false;
            // The header states its own size, so the glyphs are found even behind a header longer
            // than the fields read here.
            in.seek(header);
        }
        const auto glyphs =
            in.take(std::size_t{count} * static_cast<std::size_t>(font.bytes_per_glyph));
        font.glyphs.assign(glyphs.begin(), glyphs.end());
        // Table entries come in glyph order. If the table ends early, the remaining glyphs get no
        // code points.
        for (std::uint32_t glyph = 0; glyph < count && in.left() > 0; ++glyph) {
            bool in_sequence = false;
            for (;;) {
                char32_t c;
                if (wide_table) {
                    c = in.le16();
                    if (c == 0xFFFF) break;
                    // From this mark to the end of the entry come sequences of several code
                    // points. No single character stands for them, so they are read but not
                    // recorded, and neither is the mark itself.
                    if (c == 0xFFFE) in_sequence = true;
                } else {
                    // Neither 0xFF nor 0xFE occurs in UTF-8, so both can serve as marks between
                    // the encoded code points.
                    const std::uint8_t lead = in.u8();
                    if (lead == 0xFF) break;
                    if (lead == 0xFE) {
                        in_sequence = true;
                        continue;
                    }
                    c = next_utf8(lead, in);
                }
                // emplace leaves an existing entry alone: the first glyph that lists a code point
                // keeps it.
                if (!in_sequence) font.glyph_of.emplace(c, static_cast<int>(glyph));
            }
        }
        return true;
    } catch (const kaxo::BadBytes&) {
        return false;
    }
}

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Little-endian, low half first: 0x19590214 is written as 14 02 59 19.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<int>(v & 0xFFFF));
    put16(out, static_cast<int>(v >> 16));
}

// Needs a glyph for '?' in the font, because the fallback looks it up with at(), which throws if
// it is missing; main checks this beforehand.
std::vector<std::uint8_t> grx(const Font& font) {
    const int count = last_code - first_code + 1;
    const int row_bytes = (font.width + 7) / 8;
    const int glyph_bytes = row_bytes * font.height;
    std::vector<std::uint8_t> out;
    put32(out, grx_magic);
    // Counts the bitmaps without the header: 224 codes of an 8 by 16 font make 224 * 16 = 3584
    // bytes.
    put32(out, static_cast<std::uint32_t>(count * glyph_bytes));
    put16(out, font.width);
    put16(out, font.height);
    put16(out, first_code);
    put16(out, last_code);
    put16(out, 1);                   // fixed width
    put16(out, 0);                   // reserved
    put16(out, font.height * 3 / 4); // baseline
    put16(out, 1);                   // underline width
    const std::string name = "Terminus", family = "Terminus";
    // Each name fills 16 bytes, padded with zeros. With the 24 bytes before them, the two names
    // bring the header to its 56.
    for (const std::string& text : {name, family})
        for (int i = 0; i < 16; ++i)
            out.push_back(i < static_cast<int>(text.size()) ? text[i] : 0);
    out.resize(grx_header_size, 0);

    const auto fallback = [&] {
        if (auto it = font.glyph_of.find(replacement); it != font.glyph_of.end()) return it->second;
        return font.glyph_of.at(U'?');
    };
    // Each code gets a bitmap, in ascending order and all of one size, so a glyph's place follows
    // from its code alone.
    for (int code = first_code; code <= last_code; ++code) {
        const auto it = font.glyph_of.find(static_cast<char32_t>(code));
        const int glyph = it != font.glyph_of.end() ? it->second : fallback();
        const std::uint8_t* bits =
            &font.glyphs[static_cast<std::size_t>(glyph) * font.bytes_per_glyph];
        out.insert(out.end(), bits, bits + glyph_bytes);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: psf2grx input.psf[.gz] output.fnt\n", stderr);
        return 1;
    }
    std::vector<std::uint8_t> input;
    Font font;
    // The order matters: parse needs the bytes that were read, and the '?' test needs the table
    // that parse fills.
    if (!read_all(argv[1], input) || !parse(input, font) || !font.glyph_of.count(U'?')) {
        std::fprintf(stderr, "psf2grx: %s is no screen font with a Unicode table\n", argv[1]);
        return 1;
    }
    // The font is complete in memory before the output is opened, so input that is refused leaves
    // an existing file untouched.
    const std::vector<std::uint8_t> out = grx(font);
    std::FILE* f = std::fopen(argv[2], "wb");
    const bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fwrite may only have filled a buffer, so a full disk can first show up when fclose writes it
    // out.
    if (f && std::fclose(f) != 0) return 1;
    if (!ok) {
        std::fprintf(stderr, "psf2grx: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
