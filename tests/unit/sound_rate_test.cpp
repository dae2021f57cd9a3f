#include "media/sound_rate.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

struct SampleDeleter {
    void operator()(SAMPLE* s) const { destroy_sample(s); }
};
using SamplePtr = std::unique_ptr<SAMPLE, SampleDeleter>;

// A 16-bit sample of `frames` seeded noise over a tone, `channels` interleaved.
SamplePtr noise_sample(std::size_t frames, bool stereo, int rate, unsigned seed) {
    SamplePtr s(create_sample(16, stereo, rate, static_cast<int>(frames)));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-4000, 4000);
    auto* points = static_cast<std::uint16_t*>(s->data);
    const std::size_t channels = stereo ? 2 : 1;
    for (std::size_t i = 0; i < frames * channels; ++i) {
        const double tone = 20000 * std::sin(static_cast<double>(i / channels) * 0.05);
        points[i] = static_cast<std::uint16_t>(32768 + static_cast<int>(tone) + noise(random));
    }
    return s;
}

// What soxr's own one-shot conversion of the whole sound gives, at the program's quality, as
// the program stores it: unsigned 16-bit points, rounded and clipped.
std::vector<std::uint16_t> one_shot(const SAMPLE& s, int rate) {
    const std::size_t channels = s.stereo ? 2 : 1;
    const auto* points = static_cast<const std::uint16_t*>(s.data);
    std::vector<float> in(s.len * channels);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = (points[i] - 32768) / 32768.0f;
    std::vector<float> out(
        (static_cast<std::size_t>(std::ceil(s.len * double(rate) / s.freq)) + 1) * channels);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    std::size_t done = 0;
    EXPECT_EQ(soxr_oneshot(s.freq, rate, static_cast<unsigned>(channels), in.data(), s.len, nullptr,
                           out.data(), out.size() / channels, &done, nullptr, &q, &runtime),
              nullptr);
    std::vector<std::uint16_t> result(done * channels);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = kaxo::media::unsigned_point(out[i]);
    return result;
}

struct Conversion {
    std::size_t frames;
    bool stereo;
    int from, to;
};

class Resampled : public testing::TestWithParam<Conversion> {};

// The copy is made in steps; it must be what a single conversion of the whole sound gives,
// point for point, across the steps' seams too.
TEST_P(Resampled, StepsGiveWhatOneConversionGives) {
    const Conversion c = GetParam();
    const SamplePtr s = noise_sample(c.frames, c.stereo, c.from, 7);
    const SamplePtr copy(kaxo::media::resampled_sample(*s, c.to));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->freq, c.to);
    EXPECT_EQ(copy->stereo, s->stereo);
    EXPECT_EQ(copy->loop_end, copy->len);
    const std::vector<std::uint16_t> expected = one_shot(*s, c.to);
    const auto* points = static_cast<const std::uint16_t*>(copy->data);
    ASSERT_EQ(copy->len * (c.stereo ? 2 : 1), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        differing += points[i] != expected[i];
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sounds, Resampled,
                         testing::Values(Conversion{1000, false, 48000, 44100},
                                         Conversion{200000, false, 48000, 44100},
                                         Conversion{150000, true, 32000, 44100},
                                         Conversion{70000, true, 8000, 44100},
                                         Conversion{300000, false, 96000, 44100},
                                         Conversion{65536, true, 22050, 44100}));

// A day of sound at 1 Hz would be 3.9 billion points at the mixer's rate, more than a sample
// holds: no copy, and neither an allocation of gigabytes nor a crash in the resampler.
TEST(Resampled, ACopyTooLongForASampleIsNone) {
    const SamplePtr s = noise_sample(88200, false, 1, 3);
    EXPECT_EQ(kaxo::media::resampled_sample(*s, 44100), nullptr);
}

TEST(Resampled, AClickAtALowerRateKeepsAPoint) {
    const SamplePtr s = noise_sample(1, true, 96000, 5);
    const SamplePtr copy(kaxo::media::resampled_sample(*s, 8000));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->len, 1u);
}

} // namespace
