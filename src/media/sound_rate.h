// Sound at its own pitch. The media library's mixer steps through a voice in 1/256 of a point,
// the step rounded down, so a voice at a rate that the mixer's does not divide that finely
// plays flat: 48 kHz on a 44.1 kHz mixer by 0.23 %, 16 kHz by 0.95 %. A sound at such a rate is
// resampled to the mixer's own rate, which the mixer plays point for point; a sound at a rate
// that it steps through exactly (11025, 22050 and 44100 Hz on a 44.1 kHz mixer) is played as
// it is. The DOS program has no resampler (see its kaxo_platform.h) and plays every sound at
// its own rate as the mixer steps to it.
#pragma once

#include <kaxo_platform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct SAMPLE;

namespace kaxo::media {

// A value (nominally -1 to 1) as a point of the media library's unsigned 16-bit sound, silence
// at 0x8000: rounded to the nearest step of 1/32768, clipped at full scale.
inline std::uint16_t unsigned_point(float v) {
    constexpr float full_scale = 32768.0f;
    const long p = std::lround(std::clamp(v * full_scale, -full_scale, full_scale - 1));
    return static_cast<std::uint16_t>(p + 32768);
}

// Whether the mixer at `mixer_rate` steps through a voice of `rate` exactly.
bool mixer_steps_exactly(int rate, int mixer_rate);

// The rate at which a sound of `rate` Hz goes to the mixer: its own, or the mixer's when the
// mixer would play it flat and the program can resample it. Without sound output, its own.
int playback_rate(int rate);

// A copy of `sample` at `rate` Hz, 16 bits, with the sample's channels; nullptr when memory
// runs out or the program has no resampler.
SAMPLE* resampled_sample(const SAMPLE& sample, int rate);

#if KAXO_RESAMPLED_SOUND
// One channel of a stream converted from one rate to another as it arrives. What comes out is
// in step with what went in, a few milliseconds behind it: the resampler holds the newest
// input until the input after it has come, or until `flush`.
class Resampler {
  public:
    // Throws std::bad_alloc when the resampler cannot be made.
    Resampler(int from_rate, int to_rate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts `in` (nominally -1 to 1) and appends what is ready to `out`.
    void process(std::span<const float> in, std::vector<float>& out);
    // Appends all that it holds, as if the stream ended here, and starts afresh.
    void flush(std::vector<float>& out);
    // Drops what it holds: the next input starts a new stream.
    void clear();
    // Whether it holds input that has not come out yet.
    bool holding() const { return holding_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    double ratio_;
    bool holding_ = false;
};
#endif

} // namespace kaxo::media
