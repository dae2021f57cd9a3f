#include "media/sound_rate.h"

#include "core/kaxo.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#if KAXO_RESAMPLED_SOUND
#include <soxr.h>
#endif

namespace kaxo::media {

namespace {
// The fractional bits of the mixer's step through a voice.
constexpr int mixer_step_bits = 8;
} // namespace

bool mixer_steps_exactly(int rate, int mixer_rate) {
    if (rate <= 0 || mixer_rate <= 0) return true;
    return (static_cast<std::int64_t>(rate) << mixer_step_bits) % mixer_rate == 0;
}

#if KAXO_RESAMPLED_SOUND

int playback_rate(int rate) {
    if (!Kaxo.sound_available) return rate;
    const int mixer_rate = get_mixer_frequency();
    return mixer_steps_exactly(rate, mixer_rate) ? rate : mixer_rate;
}

namespace {

constexpr float full_scale = 32768.0f;

float value_of(const SAMPLE& s, std::size_t i) {
    if (s.bits == 16) return (static_cast<const std::uint16_t*>(s.data)[i] - 32768) / full_scale;
    return (static_cast<const std::uint8_t*>(s.data)[i] - 128) / 128.0f;
}

soxr_quality_spec_t quality() {
    return soxr_quality_spec(SOXR_HQ, 0);
}

// One thread: the resampler runs on the script's thread, in step with it.
soxr_runtime_spec_t one_thread() {
    return soxr_runtime_spec(1);
}

} // namespace

SAMPLE* resampled_sample(const SAMPLE& sample, int rate) {
    const unsigned channels = sample.stereo ? 2 : 1;
    const std::size_t length = sample.len;
    if (length == 0) return nullptr;
    const double ratio = static_cast<double>(rate) / sample.freq;
    // Room for the whole sound at the new rate and the resampler's rounding; the library
    // counts a sample's points in an int.
    const double room = std::ceil(static_cast<double>(length) * ratio) + 1;
    if (room * channels > std::numeric_limits<int>::max()) return nullptr;
    const auto frames = static_cast<std::size_t>(room);
    // The sound goes through in steps, so that neither it nor its copy is ever held whole as
    // floats, and no call of the resampler counts more than a step's bytes. A step of input
    // brings out no more than about a step: the resampler grows its own buffers bit by bit to
    // what one call brings out, which takes minutes for millions of points.
    constexpr std::size_t step = 1 << 16;
    const std::size_t feed =
        std::clamp<std::size_t>(static_cast<std::size_t>(step / ratio), 1, step);
    const std::size_t out_step = static_cast<std::size_t>(std::ceil(feed * ratio)) + step;
    std::vector<float> in, out;
    try {
        in.resize(std::min(feed, length) * channels);
        out.resize(out_step * channels);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    SAMPLE* copy = create_sample(16, sample.stereo, rate, static_cast<int>(frames));
    if (!copy) return nullptr;
    const soxr_quality_spec_t q = quality();
    const soxr_runtime_spec_t runtime = one_thread();
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(sample.freq, rate, channels, &error, nullptr, &q, &runtime);
    if (!soxr) {
        destroy_sample(copy);
        return nullptr;
    }
    auto* points = static_cast<std::uint16_t*>(copy->data);
    std::size_t read = 0, done = 0;
    const auto keep = [&](std::size_t given) {
        const std::size_t n = std::min(given, frames - done) * channels;
        for (std::size_t i = 0; i < n; ++i)
            points[done * channels + i] = unsigned_point(out[i]);
        done += n / channels;
    };
    while (read < length) {
        const std::size_t count = std::min(feed, length - read);
        for (std::size_t i = 0; i < count * channels; ++i)
            in[i] = value_of(sample, read * channels + i);
        read += count;
        // Until the step is taken whole, and then until what it brings out is taken.
        for (std::size_t offset = 0;;) {
            std::size_t taken = 0, given = 0;
            // A resampler that fails, or takes and gives nothing, would leave a copy cut short,
            // or no end: there is no copy.
            if (soxr_process(soxr, in.data() + offset * channels, count - offset, &taken,
                             out.data(), out_step, &given) ||
                (taken == 0 && given == 0 && offset < count)) {
                soxr_delete(soxr);
                destroy_sample(copy);
                return nullptr;
            }
            keep(given);
            offset += taken;
            if (offset == count && given < out_step) break;
        }
    }
    // The end of the sound: what the resampler holds.
    for (;;) {
        std::size_t given = 0;
        if (soxr_process(soxr, nullptr, 0, nullptr, out.data(), out_step, &given)) {
            soxr_delete(soxr);
            destroy_sample(copy);
            return nullptr;
        }
        keep(given);
        if (given < out_step) break;
    }
    soxr_delete(soxr);
    // A sound of a point or two can come out of a lower rate as no point at all: it keeps its
    // first one, so that a click loads as a click and not as a failed allocation.
    if (done == 0) {
        for (unsigned c = 0; c < channels; ++c)
            points[c] = unsigned_point(value_of(sample, c));
        done = 1;
    }
    copy->len = static_cast<unsigned long>(done);
    copy->loop_end = copy->len;
    return copy;
}

struct Resampler::State {
    soxr_t soxr;
    ~State() { soxr_delete(soxr); }
};

Resampler::Resampler(int from_rate, int to_rate)
    : ratio_(static_cast<double>(to_rate) / from_rate) {
    const soxr_quality_spec_t q = quality();
    const soxr_runtime_spec_t runtime = one_thread();
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(from_rate, to_rate, 1, &error, nullptr, &q, &runtime);
    if (!soxr) throw std::bad_alloc();
    state_ = std::unique_ptr<State>(new State{soxr});
}

Resampler::~Resampler() = default;

void Resampler::process(std::span<const float> in, std::vector<float>& out) {
    // An empty input would tell the resampler that the stream has ended.
    if (in.empty()) return;
    holding_ = true;
    const float* next = in.data();
    std::size_t left = in.size();
    for (;;) {
        const std::size_t before = out.size();
        // Room for what the input brings out and a step of what the resampler held before it;
        // whatever fills the room is followed by another round.
        constexpr std::size_t held_step = 4096;
        const std::size_t room = static_cast<std::size_t>(std::ceil(left * ratio_)) + held_step;
        out.resize(before + room);
        std::size_t taken = 0, given = 0;
        const soxr_error_t error =
            soxr_process(state_->soxr, next, left, &taken, out.data() + before, room, &given);
        out.resize(before + given);
        // A resampler that fails, or takes and gives nothing, loses the rest of this input,
        // which plays as silence, rather than holding the stream up for ever.
        if (error || (taken == 0 && given == 0)) return;
        next += taken;
        left -= taken;
        if (left == 0 && given < room) return;
    }
}

void Resampler::flush(std::vector<float>& out) {
    if (!holding_) return;
    for (;;) {
        const std::size_t before = out.size();
        constexpr std::size_t step = 4096;
        out.resize(before + step);
        std::size_t given = 0;
        const soxr_error_t error =
            soxr_process(state_->soxr, nullptr, 0, nullptr, out.data() + before, step, &given);
        out.resize(before + given);
        if (error || given < step) break;
    }
    clear();
}

void Resampler::clear() {
    soxr_clear(state_->soxr);
    holding_ = false;
}

#else

int playback_rate(int rate) {
    return rate;
}

SAMPLE* resampled_sample(const SAMPLE&, int) {
    return nullptr;
}

#endif

} // namespace kaxo::media
