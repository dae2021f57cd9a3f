// Code trees for variable-length codes, built at compile time from tables that list each code
// as its bit string and its meaning, so that the source shows the codes as the standard prints
// them and the decoding structure follows from them.
#pragma once

#include "mpeg1_bits.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

struct mpeg1_code {
    std::string_view bits; // leftmost bit first
    int value;
};

namespace mpeg1_detail {

// Internal nodes of the tree: the distinct proper prefixes of the codes, the empty one included.
constexpr std::size_t count_nodes(std::span<const mpeg1_code> codes) {
    std::size_t nodes = 0;
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t len = 0; len < codes[i].bits.size(); ++len) {
            const std::string_view prefix = codes[i].bits.substr(0, len);
            bool seen = false;
            for (std::size_t j = 0; j < i && !seen; ++j)
                seen = codes[j].bits.size() > len && codes[j].bits.substr(0, len) == prefix;
            if (!seen) ++nodes;
        }
    return nodes;
}

} // namespace mpeg1_detail

// The tree of a prefix-free code table; entries that no code reaches stay undefined.
template <const auto& Codes> constexpr auto mpeg1_tree() {
    constexpr std::size_t size = 2 * mpeg1_detail::count_nodes(std::span(Codes));
    std::array<mpeg1_vlc, size> tree{};
    for (mpeg1_vlc& entry : tree)
        entry = {-1, 0};
    std::size_t used = 2;
    for (const mpeg1_code& code : Codes) {
        std::size_t index = 0;
        for (std::size_t i = 0; i + 1 < code.bits.size(); ++i) {
            mpeg1_vlc& entry = tree[index + (code.bits[i] == '1')];
            if (entry.next <= 0) {
                entry = {static_cast<std::int16_t>(used), 0};
                used += 2;
            }
            index = static_cast<std::size_t>(entry.next);
        }
        tree[index + (code.bits.back() == '1')] = {0, static_cast<std::int16_t>(code.value)};
    }
    if (used != size) throw "the code table is not prefix-free";
    return tree;
}
