#include "core/pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// A frame loop over a clock of the test's own: each frame works for a seeded time below its
// period, then waits until its due time; the clock reads a whole millisecond when `coarse`.
struct Loop {
    kaxo::FramePacer pacer;
    double now = 1000.0;
    std::mt19937 random{24};

    // Runs frames for `milliseconds` at `wanted`; answers how many frames started.
    int run(double milliseconds, float wanted, double longest_work) {
        const double end = now + milliseconds;
        std::uniform_real_distribution<double> work(0, longest_work);
        int frames = 0;
        while (now < end) {
            const double start = now;
            ++frames;
            now += work(random);
            now = std::max(now, pacer.next_due(start, now, wanted));
            last_rate = pacer.frame_ended(start, now);
        }
        return frames;
    }
    float last_rate = 0;
};

} // namespace

TEST(Pacing, KeepsTheWantedRateOnAverage) {
    for (float wanted : {30.0f, 60.0f, 100.0f, 144.0f, 7.5f}) {
        Loop loop;
        const int frames = loop.run(3000, wanted, 1000 / wanted * 0.9);
        // Three seconds hold 3 * wanted frames, the one that starts at the last moment aside.
        EXPECT_NEAR(frames, 3 * wanted, 1) << wanted;
        EXPECT_NEAR(loop.last_rate, wanted, wanted * 0.001) << wanted;
    }
}

TEST(Pacing, FramesAreDueAtTheirTimesWhateverTheyTook) {
    kaxo::FramePacer pacer;
    // Frame n is due at 100 + n * 1000 / 60, however long each took within its period.
    const double works[] = {0, 16, 3, 9.5, 0.1};
    double now = 100;
    for (int n = 1; n <= 5; ++n) {
        const double start = now;
        now += works[n - 1];
        now = pacer.next_due(start, now, 60);
        EXPECT_DOUBLE_EQ(now, 100 + n * 1000.0 / 60) << n;
        pacer.frame_ended(start, now);
    }
}

TEST(Pacing, ALateFrameIsMadeUpAndALongStallIsNot) {
    kaxo::FramePacer pacer;
    // Frames 0 and 1 on time (period 10 ms), frame 2 takes 35 ms: the frames due at 40 and 50
    // follow at once, the next one waits for its due time again.
    EXPECT_DOUBLE_EQ(pacer.next_due(0, 1, 100), 10);
    EXPECT_DOUBLE_EQ(pacer.next_due(10, 11, 100), 20);
    EXPECT_DOUBLE_EQ(pacer.next_due(20, 55, 100), 55);
    EXPECT_DOUBLE_EQ(pacer.next_due(55, 56, 100), 56);
    EXPECT_DOUBLE_EQ(pacer.next_due(56, 57, 100), 57);
    EXPECT_DOUBLE_EQ(pacer.next_due(57, 58, 100), 60);
    // A stall beyond the limit starts the schedule again from its end.
    const double late = 70 + kaxo::FramePacer::catch_up_limit + 1;
    EXPECT_DOUBLE_EQ(pacer.next_due(60, late, 100), late);
    EXPECT_DOUBLE_EQ(pacer.next_due(late, late + 2, 100), late + 10);
}

TEST(Pacing, ANewRateStartsItsScheduleAtTheFrameThatSetIt) {
    kaxo::FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.next_due(0, 1, 50), 20);
    EXPECT_DOUBLE_EQ(pacer.next_due(20, 21, 10), 120);
    EXPECT_DOUBLE_EQ(pacer.next_due(120, 121, 10), 220);
}

TEST(Pacing, RatesThatAreNoPositiveFiniteNumberMeanNoWait) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float wanted : {0.0f, -5.0f, -inf, inf, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(kaxo::usable_rate(wanted), 0.0f) << wanted;
        kaxo::FramePacer pacer;
        EXPECT_DOUBLE_EQ(pacer.next_due(0, 3, wanted), 3) << wanted;
    }
    EXPECT_EQ(kaxo::usable_rate(1e-40f), 1e-40f);
    // A rate of one frame in 31 years is due then, not at a time cut to 32 bits.
    kaxo::FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.next_due(0, 1, 1e-9f), 1000.0 / double(1e-9f));
}

TEST(Pacing, TheRateIsThatOfTheLastSecond) {
    kaxo::FramePacer pacer;
    EXPECT_FLOAT_EQ(pacer.frame_ended(0, 50), 20);
    // 20 frames a second for two seconds, then 100 a second for half a second: the last second
    // holds 10 frames of 50 ms and 50 of 10 ms.
    double now = 50;
    for (int i = 0; i < 39; ++i, now += 50)
        pacer.frame_ended(now, now + 50);
    EXPECT_FLOAT_EQ(pacer.frame_ended(now, now + 50), 20);
    now += 50;
    float rate = 0;
    for (int i = 0; i < 50; ++i, now += 10)
        rate = pacer.frame_ended(now, now + 10);
    EXPECT_FLOAT_EQ(rate, 60);
    // A frame of two seconds leaves itself alone in the last second.
    EXPECT_FLOAT_EQ(pacer.frame_ended(now, now + 2000), 0.5f);
}

TEST(Pacing, AnUnpacedLoopIsMeasuredOverItsLatestFrames) {
    kaxo::FramePacer pacer;
    float rate = 0;
    for (int i = 0; i < 20000; ++i)
        rate = pacer.frame_ended(i * 0.01, (i + 1) * 0.01);
    EXPECT_NEAR(rate, 100000, 1);
}
