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

// A first-level lookup over the next `Bits` bits, derived from a tree: a code of at most `Bits`
// bits is found in one step, a longer one continues in the tree from the node reached. Codes
// that the tree leaves undefined give the same value and length as the tree walk.
struct mpeg1_vlc_step {
    std::int16_t value; // the symbol, or the node to continue at
    std::uint8_t length;
    std::uint8_t leaf;
};

template <int Bits> struct mpeg1_vlc_lookup {
    static constexpr int bits = Bits;
    const mpeg1_vlc* tree;
    std::array<mpeg1_vlc_step, (1 << Bits)> steps;
};

template <const auto& Tree, int Bits> constexpr mpeg1_vlc_lookup<Bits> mpeg1_lookup() {
    mpeg1_vlc_lookup<Bits> lookup{Tree.data(), {}};
    for (int pattern = 0; pattern < (1 << Bits); ++pattern) {
        int index = 0;
        for (int depth = 1;; ++depth) {
            const mpeg1_vlc entry = Tree[index + ((pattern >> (Bits - depth)) & 1)];
            if (entry.next <= 0) {
                lookup.steps[pattern] = {entry.value, static_cast<std::uint8_t>(depth), 1};
                break;
            }
            if (depth == Bits) {
                lookup.steps[pattern] = {entry.next, static_cast<std::uint8_t>(Bits), 0};
                break;
            }
            index = entry.next;
        }
    }
    return lookup;
}

// One code through the lookup; the same result as `mpeg1_bits_read_vlc` with the tree.
template <int Bits>
inline std::int16_t mpeg1_bits_read_code(mpeg1_bits* reader, const mpeg1_vlc_lookup<Bits>& lookup) {
    if (mpeg1_bits_loaded(reader) < 32) return mpeg1_bits_read_vlc(reader, lookup.tree);
    std::uint32_t bits = mpeg1_bits_peek32(reader);
    const mpeg1_vlc_step step = lookup.steps[bits >> (32 - Bits)];
    if (step.leaf) {
        reader->bit_index += step.length;
        return step.value;
    }
    bits <<= Bits;
    int index = step.value, used = Bits;
    mpeg1_vlc entry;
    do {
        entry = lookup.tree[index + static_cast<int>(bits >> 31)];
        bits <<= 1;
        ++used;
        index = entry.next;
    } while (index > 0);
    reader->bit_index += static_cast<unsigned>(used);
    return entry.value;
}
