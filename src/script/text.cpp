/*
 * Converts between the interpreter's byte form and plain UTF-8, one pass each way. `outside_text`
 * shortens zeros and joins surrogate halves found by `half_at`; `held_text` only widens zero
 * bytes, so halves are not split again.
 */
#include "script/text.h"

#include <cstdint>

namespace script {

namespace {

constexpr std::string_view held_zero = "\xC0\x80";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The UTF-16 half that the three bytes at `at` hold (ED A0..BF xx), or 0.
std::uint32_t half_at(std::string_view text, std::size_t at) {
    if (at + 3 > text.size()) return 0;
    const auto b0 = static_cast<std::uint8_t>(text[at]);
    const auto b1 = static_cast<std::uint8_t>(text[at + 1]);
    const auto b2 = static_cast<std::uint8_t>(text[at + 2]);
    // The second byte must be A0..BF, which limits the result to D800..DFFF, so 0 can safely mean
    // "no half".
    if (b0 != 0xED || (b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) return 0;
    return 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

void append_four_bytes(std::string& out, std::uint32_t c) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

} // namespace

std::string outside_text(std::string_view held) {
    std::string out;
    out.reserve(held.size());
    for (std::size_t at = 0; at < held.size();) {
        if (held.substr(at, held_zero.size()) == held_zero) {
            out += '\0';
            at += held_zero.size();
        } else if (const std::uint32_t high = half_at(held, at); high != 0) {
            // Only a high half looks for a partner; a low half that comes first is alone.
            const std::uint32_t low = high < 0xDC00 ? half_at(held, at + 3) : 0;
            if (low >= 0xDC00) {
                // ED A0 BD ED B8 80 gives D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_four_bytes(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                at += 6;
            } else {
                out += replacement_character;
                at += 3;
            }
        } else {
            out += held[at++];
        }
    }
    return out;
}

std::string held_text(std::string_view outside) {
    std::string out;
    out.reserve(outside.size());
    for (const char c : outside) {
        if (c == '\0') {
            out += held_zero;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace script
