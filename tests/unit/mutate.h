// The mutations of the seeded mutation tests: a few bit flips, boundary values, random bytes,
// cuts and repeats at random places of a valid input.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

inline Bytes mutate(Bytes b, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    constexpr std::uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFE, 0xFF};
    for (int e = 0; e < edits && !b.empty(); ++e) {
        const std::size_t at = random() % b.size();
        switch (random() % 5) {
        case 0: b[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 1: b[at] = interesting[random() % std::size(interesting)]; break;
        case 2: b[at] = static_cast<std::uint8_t>(random()); break;
        case 3: b.resize(at); break;
        default: b.insert(b.begin() + static_cast<long>(at), b[at]); break;
        }
    }
    return b;
}

} // namespace fuzz
