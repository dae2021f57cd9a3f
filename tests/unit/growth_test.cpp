/*
 * Checks the growth rule of the arrays: thirteen tenths of the old capacity, at least one more,
 * capped at the 32-bit limit, and 0 when no growth is possible.
 */
#include "core/growable.h"

#include <gtest/gtest.h>

#include <cstdint>

using kaxo::grown_capacity;

// Fractions are dropped: 32768 × 13 / 10 is 42598.4 and gives 42598.
TEST(Growth, FollowsThirteenTenths) {
    EXPECT_EQ(grown_capacity<std::uint8_t>(32768), 42598u);
    EXPECT_EQ(grown_capacity<std::int32_t>(1024), 1331u);
}

// Thirteen tenths of 1, 2 or 3 round down to the same number, which would never make room.
TEST(Growth, SmallCapacitiesStillMakeRoom) {
    for (std::uint32_t c = 0; c < 4; ++c)
        EXPECT_GT(grown_capacity<std::uint8_t>(c), c);
}

TEST(Growth, StopsAtTheLimitInsteadOfWrapping) {
    // 3,400,000,000 × 13 overflows 32 bits; the capacity must still grow, up to the limit.
    EXPECT_EQ(grown_capacity<std::uint8_t>(3'400'000'000u), 0xFFFFFFFFu);
    EXPECT_EQ(grown_capacity<std::uint8_t>(0xFFFFFFFFu), 0u);
}

TEST(Growth, PushReportsGrowthAndFailure) {
    auto* array = kaxo::create_array<std::uint8_t>(1);
    ASSERT_NE(array, nullptr);
    // The single slot is free, so 0 means stored without growing; the next push must grow and
    // gives 1.
    EXPECT_EQ(kaxo::push_element<std::uint8_t>(*array, 1), 0);
    EXPECT_EQ(kaxo::push_element<std::uint8_t>(*array, 2), 1);
    EXPECT_EQ(array->length, 2u);
    EXPECT_EQ(array->data[1], 2);
    kaxo::destroy_array(array);
}
