// Text for the standard fonts: UTF-8 to their single-byte encodings; and for the document's own
// texts, which any script may write, UTF-8 to UTF-16.
#include "pdf_document.h"

#include <optional>

namespace kaxo::pdf {

namespace {

// The next code point, or nothing for a damaged sequence (one byte is then skipped).
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& at) {
    const auto b = static_cast<unsigned char>(s[at++]);
    if (b < 0x80) return b;
    int more;
    char32_t c;
    if ((b & 0xE0) == 0xC0) {
        more = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        more = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        more = 3, c = b & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + static_cast<std::size_t>(more) > s.size()) return std::nullopt;
    for (int i = 0; i < more; ++i) {
        const auto n = static_cast<unsigned char>(s[at]);
        if ((n & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (n & 0x3F);
        ++at;
    }
    return c;
}

// The characters that the Windows code page puts between 0x80 and 0x9F.
constexpr char32_t win_ansi_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char unknown = '?';
constexpr char32_t replacement = 0xFFFD;

} // namespace

std::string to_win_ansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = next_code_point(utf8, at);
        if (!c || *c == 0) {
            out += unknown;
        } else if (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF)) {
            out += static_cast<char>(*c);
        } else {
            char mapped = unknown;
            for (int i = 0; i < 32; ++i)
                if (win_ansi_high[i] == *c) mapped = static_cast<char>(0x80 + i);
            out += mapped;
        }
    }
    return out;
}

std::string to_utf16_text(std::string_view utf8) {
    std::string out = "\xFE\xFF";
    auto unit = [&out](char32_t u) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    };
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = next_code_point(utf8, at);
        if (c && *c >= 0xD800 && *c < 0xDC00 && at < utf8.size()) {
            // The interpreter holds a character that a script wrote as two escapes as the two
            // halves of its surrogate pair, which are its UTF-16 already.
            std::size_t after = at;
            const auto low = next_code_point(utf8, after);
            if (low && *low >= 0xDC00 && *low < 0xE000) {
                unit(*c);
                unit(*low);
                at = after;
                continue;
            }
        }
        // Damaged sequences and lone halves of surrogate pairs are no characters.
        if (!c || (*c >= 0xD800 && *c <= 0xDFFF) || *c > 0x10FFFF) {
            unit(replacement);
        } else if (*c >= 0x10000) {
            unit(0xD800 + ((*c - 0x10000) >> 10));
            unit(0xDC00 + ((*c - 0x10000) & 0x3FF));
        } else {
            unit(*c);
        }
    }
    return out;
}

std::string to_font_specific(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = next_code_point(utf8, at);
        out += (c && *c > 0 && *c < 0x100) ? static_cast<char>(*c) : unknown;
    }
    return out;
}

} // namespace kaxo::pdf
