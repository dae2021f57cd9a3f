// The constant tables of the noise functions.
#include "noise.h"

namespace kaxo::noise {

namespace {

// Holds each value from 0 to 255 exactly once. The order decides which gradient a lattice point
// gets, so swapping two entries changes the noise that scripts see for the same coordinates.
constexpr std::uint8_t permutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180,
};

constexpr std::array<std::uint8_t, 512> doubled() {
    std::array<std::uint8_t, 512> table{};
    // The mask makes the upper half repeat the lower: entry 256 is entry 0 again (151) and entry
    // 511 is entry 255 (180).
    for (int i = 0; i < 512; ++i)
        table[i] = permutation[i & 255];
    return table;
}

// Walks the 24 orders of four distinct ranks and files each under the comparison pattern that
// it produces.
constexpr std::array<std::array<std::uint8_t, 4>, 64> simplex_order() {
    // Starts all zero, since the loops fill just 24 of the 64 slots.
    std::array<std::array<std::uint8_t, 4>, 64> table{};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z)
                for (int w = 0; w < 4; ++w) {
                    // Ties must be skipped: 3, 3, 3, 3 also gives pattern 0 and, coming last,
                    // would overwrite the ranks 0, 1, 2, 3 that belong there.
                    if (x == y || x == z || x == w || y == z || y == w || z == w) continue;
                    // One bit for each comparison, so distinct orders never share a slot. Ranks 2,
                    // 0, 3, 1 give 32 + 4 + 1 = 37. A lookup must weight its comparisons the same
                    // way.
                    const int c = 32 * (x > y) + 16 * (x > z) + 8 * (y > z) + 4 * (x > w) +
                                  2 * (y > w) + (z > w);
                    table[c] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                static_cast<std::uint8_t>(z), static_cast<std::uint8_t>(w)};
                }
    return table;
}

} // namespace

// Both tables are computed at compile time, so code running during static initialisation can
// already read them. The extern declarations in the header give these constants external linkage.
const std::array<std::uint8_t, 512> noise_perm = doubled();
const std::array<std::array<std::uint8_t, 4>, 64> noise_simplex_order = simplex_order();

} // namespace kaxo::noise
