#include "core/pacing.h"

#include <gtest/gtest.h>

TEST(Pacing, AFrameWithoutACounterStepMeasuresAThousand) {
    EXPECT_EQ(kaxo::measured_fps(1), 1000.0f);
    EXPECT_EQ(kaxo::measured_fps(34), 29.0f);
}

TEST(Pacing, Waits) {
    struct Case {
        std::uint64_t elapsed;
        float wanted;
        unsigned int wait;
    };
    const Case cases[] = {
        {1, 30, 32},  // 1000 / 30 - 1, cut towards zero
        {11, 30, 22}, // a frame that took one counter step
        {34, 30, 0},  // slow enough already
        {1, 0, 0},    // no target: never wait
        {1, -5, 0},   // nor for a negative one
        {1, 1000, 0}, // at the target
        {1, 2000, 0}, // above what the counter can tell
    };
    for (const Case& c : cases)
        EXPECT_EQ(kaxo::pacing_wait(c.elapsed, c.wanted), c.wait) << c.elapsed << " " << c.wanted;
}
