// Coherent noise for procedural graphics: classic gradient noise with the quintic fade, the same
// noise repeating with a period on each axis, and simplex noise, each in one to four dimensions.
// Every function returns the raw noise value, roughly -1 to 1; it allocates nothing and keeps no
// state, so any coordinate, NaN and infinities included, gives some value and never traps.
#pragma once

#include <array>
#include <cstdint>

namespace kaxo::noise {

// The reference permutation of improved gradient noise, stored twice so that an index up to 511
// needs no wrap.
extern const std::array<std::uint8_t, 512> noise_perm;

// For four-dimensional simplex noise: the rank (0 smallest .. 3 largest) of x, y, z and w for
// each pattern of the six pairwise comparisons; patterns that no strict order gives are zero.
extern const std::array<std::array<std::uint8_t, 4>, 64> noise_simplex_order;

float noise_perlin1(float x);
float noise_perlin2(float x, float y);
float noise_perlin3(float x, float y, float z);
float noise_perlin4(float x, float y, float z, float w);

// A period of 0 means no period on that axis; a negative one acts like its absolute value.
float noise_perlin_periodic1(float x, std::int32_t px);
float noise_perlin_periodic2(float x, float y, std::int32_t px, std::int32_t py);
float noise_perlin_periodic3(float x, float y, float z, std::int32_t px, std::int32_t py,
                             std::int32_t pz);
float noise_perlin_periodic4(float x, float y, float z, float w, std::int32_t px, std::int32_t py,
                             std::int32_t pz, std::int32_t pw);

float noise_simplex1(float x);
float noise_simplex2(float x, float y);
float noise_simplex3(float x, float y, float z);
float noise_simplex4(float x, float y, float z, float w);

// Maps a noise value into 0 to 1, as the script functions return it.
inline float noise_to_unit(float n) {
    return (n + 1.0f) * 0.5f;
}

} // namespace kaxo::noise
