/*
 * Checks the noise functions in three ways: their lookup tables entry by entry, a few results
 * worked by hand, and properties that hold for many inputs, such as small steps, bounded range and
 * repetition. The tables need tests of their own because a wrong permutation entry could still
 * give smooth, bounded noise. The last test feeds in coordinates and periods at the limits of
 * their types.
 */
#include "noise.dxelib/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kaxo::noise;

TEST(NoiseTables, PermutationIsTheReferenceStoredTwice) {
    EXPECT_EQ(noise_perm[0], 151);
    EXPECT_EQ(noise_perm[7], 13);
    EXPECT_EQ(noise_perm[255], 180);
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        // The second copy lets an index run past 255 without a wrap, for example a table value of
        // 255 plus a cell number of 255, which is 510.
        EXPECT_EQ(noise_perm[i], noise_perm[i + 256]);
        seen[noise_perm[i]] = true;
    }
    // 256 entries that reach all 256 values leave no room for a duplicate.
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(NoiseTables, SimplexOrderRanksEachStrictOrder) {
    // x > y > z > w sets every comparison bit.
    EXPECT_EQ(noise_simplex_order[63], (std::array<std::uint8_t, 4>{3, 2, 1, 0}));
    EXPECT_EQ(noise_simplex_order[0], (std::array<std::uint8_t, 4>{0, 1, 2, 3}));
    int filled = 0;
    // The ranks 0 to 3 add up to 6, and four coordinates have 4! = 24 strict orders. Rows for
    // contradictory comparisons, such as x > y, y > z and z > x, must give another sum.
    for (const auto& row : noise_simplex_order)
        filled += row[0] + row[1] + row[2] + row[3] == 6;
    EXPECT_EQ(filled, 24);
}

TEST(Noise, WorkedValues) {
    // Cell 0: gradients 8 · 0.5 and 1 · -0.5 from perm[0] = 151 and perm[1] = 160, faded 0.5.
    EXPECT_FLOAT_EQ(noise_perlin1(0.5f), 1.75f * 0.188f);
    // At a whole coordinate the offset to its own lattice point is 0 and the fade gives the other
    // corners no weight, so the result is 0.
    EXPECT_FLOAT_EQ(noise_perlin1(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(noise_perlin2(2.0f, -7.0f), 0.0f);
    EXPECT_FLOAT_EQ(noise_simplex2(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(noise_to_unit(noise_perlin1(3.0f)), 0.5f);
}

TEST(Noise, IsContinuousAcrossCellsAndStaysInRange) {
    float (*const classic[])(float, float, float) = {noise_perlin3, noise_simplex3};
    for (auto f : classic) {
        for (float x = -3.0f; x < 3.0f; x += 0.013f) {
            // y follows x at a slope of 0.31, so the walk crosses cell borders on both axes.
            const float a = f(x, 0.31f * x, 1.7f);
            const float b = f(x + 0.001f, 0.31f * (x + 0.001f), 1.7f);
            EXPECT_LT(std::fabs(a - b), 0.05f) << x;
            EXPECT_LE(std::fabs(a), 1.05f) << x;
        }
    }
    for (float x = -2.0f; x < 2.0f; x += 0.037f) {
        EXPECT_LE(std::fabs(noise_perlin4(x, -x, 0.5f * x, 0.2f)), 1.05f);
        EXPECT_LE(std::fabs(noise_simplex4(x, -x, 0.5f * x, 0.2f)), 1.05f);
        EXPECT_LE(std::fabs(noise_simplex1(x)), 1.05f);
    }
}

TEST(Noise, DimensionsDiffer) {
    EXPECT_NE(noise_perlin1(0.3f), noise_perlin2(0.3f, 0.7f));
    EXPECT_NE(noise_perlin3(0.3f, 0.7f, 0.2f), noise_perlin4(0.3f, 0.7f, 0.2f, 0.9f));
    EXPECT_NE(noise_simplex3(0.3f, 0.7f, 0.2f), noise_simplex4(0.3f, 0.7f, 0.2f, 0.9f));
}

TEST(PeriodicNoise, RepeatsOnEveryAxis) {
    // On each side of zero: below it the remainders are negative and wrap to 255, 254 ...
    struct Case {
        float x;
        std::int32_t p;
    } cases[] = {{0.25f, 4}, {1.5f, 3}, {-12.75f, 5}, {0.125f, 1}, {7.5f, 256}, {3.25f, 300}};
    // Each x is a multiple of 1/8, so adding the period is exact and keeps the fraction: -12.75
    // with period 5 becomes -7.75, cell -13 becomes -8, and both leave the remainder -3.
    for (const auto& c : cases) {
        const auto shifted = c.x + static_cast<float>(c.p);
        EXPECT_FLOAT_EQ(noise_perlin_periodic1(c.x, c.p), noise_perlin_periodic1(shifted, c.p));
        EXPECT_FLOAT_EQ(noise_perlin_periodic2(c.x, 0.4f, c.p, 7),
                        noise_perlin_periodic2(shifted, 0.4f + 7, c.p, 7));
        EXPECT_FLOAT_EQ(noise_perlin_periodic3(0.6f, c.x, 0.1f, 2, c.p, 9),
                        noise_perlin_periodic3(0.6f, shifted, 0.1f, 2, c.p, 9));
        EXPECT_FLOAT_EQ(noise_perlin_periodic4(0.6f, 0.3f, 0.1f, c.x, 2, 2, 2, c.p),
                        noise_perlin_periodic4(0.6f, 0.3f, 0.1f, shifted, 2, 2, 2, c.p));
        // A negative period acts like its absolute value.
        EXPECT_FLOAT_EQ(noise_perlin_periodic1(c.x, c.p), noise_perlin_periodic1(c.x, -c.p));
    }
    // Without a wrap inside the table, a period of 256 is the classic noise.
    EXPECT_FLOAT_EQ(noise_perlin_periodic2(0.3f, 5.6f, 256, 256), noise_perlin2(0.3f, 5.6f));
}

TEST(Noise, UnusableValuesGiveSomeNumber) {
    // 3e9 lies above the 32-bit integer range and -2147483648 is its lowest value; converting a
    // float outside the range to an integer is undefined.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3e9f, -2147483648.0f};
    for (float v : bad) {
        // Only that nothing traps, under the sanitizers too, and no index leaves the tables.
        (void)noise_perlin4(v, v, v, v);
        (void)noise_simplex4(v, v, v, v);
        (void)noise_simplex3(v, 1.0f, v);
        (void)noise_simplex2(v, v);
        (void)noise_simplex1(v);
    }
    // The lowest 32-bit integer has no positive counterpart, so plain negation would overflow.
    for (std::int32_t p : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_TRUE(std::isfinite(noise_perlin_periodic1(-2147483000.0f, p)));
        EXPECT_TRUE(std::isfinite(noise_perlin_periodic4(1.5f, -3.5f, 2.5f, 0.5f, p, p, p, p)));
    }
    // A period of 0 means no period.
    EXPECT_FLOAT_EQ(noise_perlin_periodic1(0.7f, 0), noise_perlin1(0.7f));
}
