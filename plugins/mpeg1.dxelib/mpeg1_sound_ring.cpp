#include "mpeg1_sound_ring.h"

#include <algorithm>
#include <cmath>

double mpeg1_ring_lead(int ring_rate) {
    return ring_rate > 0 ? static_cast<double>(mpeg1_ring_lead_points) / ring_rate : 0;
}

Mpeg1SoundRing::Mpeg1SoundRing(std::span<std::uint16_t> points, int stream_rate, int ring_rate,
                               Mpeg1Converter* converter, int guard)
    : points_(points), stream_rate_(stream_rate), ring_rate_(ring_rate),
      converter_(stream_rate == ring_rate ? nullptr : converter), guard_(guard) {}

void Mpeg1SoundRing::silence() {
    std::fill(points_.begin(), points_.end(), silence_point);
}

void Mpeg1SoundRing::restart() {
    anchor_point_.reset();
    next_point_.reset();
    if (converter_) converter_->clear();
}

void Mpeg1SoundRing::silence_range(std::int64_t from, std::int64_t to) {
    const auto size = static_cast<std::int64_t>(points_.size());
    to = std::min(to, from + size);
    for (std::int64_t n = from; n < to; ++n)
        points_[static_cast<std::size_t>(n % size)] = silence_point;
}

void Mpeg1SoundRing::follow_voice(int position, double seconds) {
    if (position < 0) return;
    const auto size = static_cast<std::int64_t>(points_.size());
    if (!voice_known_) {
        // The voice starts at the ring's first point.
        voice_known_ = true;
        last_position_ = 0;
    }
    std::int64_t moved = (position - last_position_ + size) % size;
    // Whole laps between two reports show only in the time that passed.
    const double expected = seconds * ring_rate_;
    if (expected > static_cast<double>(size) / 2)
        moved += size * std::max<std::int64_t>(0, std::llround((expected - moved) / size));
    last_position_ = position;
    const std::int64_t before = voice_;
    voice_ += moved;
    // What the voice has played is silenced. Sound still to come never shares a point with
    // it: nothing is written a whole ring or more ahead of the voice.
    silence_range(before, voice_);
}

void Mpeg1SoundRing::anchor(double player_time) {
    anchor_point_ = voice_ + guard_;
    anchor_time_ = player_time;
    sounded_ = false;
    written_ = std::max(written_, *anchor_point_);
}

double Mpeg1SoundRing::voice_time(double player_time) {
    if (!anchor_point_) anchor(player_time);
    return anchor_time_ + static_cast<double>(voice_ - *anchor_point_) / ring_rate_;
}

void Mpeg1SoundRing::store(std::span<const float> values) {
    const auto size = static_cast<std::int64_t>(points_.size());
    std::int64_t n = *next_point_;
    for (const float v : values) {
        // Too late for the voice, or further ahead than the ring holds: not written.
        if (n >= voice_ + guard_ && n < voice_ + size)
            points_[static_cast<std::size_t>(n % size)] = mpeg1_sample_point(v);
        ++n;
    }
    next_point_ = n;
    written_ = std::max(written_, n);
}

void Mpeg1SoundRing::write(const mpeg1_samples& samples, double player_time) {
    if (!anchor_point_) anchor(player_time);
    // Sound may begin before the pictures (its stamps say so: multiplexers often start it a
    // few milliseconds earlier). Until sound is written, the anchor moves back to its first
    // frame, so that none of it falls behind the voice; the pictures then wait for their sound.
    if (!sounded_ && samples.time < anchor_time_) anchor_time_ = samples.time;
    sounded_ = true;
    const double frame_seconds = static_cast<double>(samples.count) / stream_rate_;
    // A frame that does not follow the one before (the first one, or one after a gap in the
    // stream) starts a new run at the point that its time names.
    if (!next_point_ || std::abs(samples.time - next_time_) > frame_seconds / 2) {
        if (converter_) converter_->clear();
        next_point_ = *anchor_point_ + std::llround((samples.time - anchor_time_) * ring_rate_);
    }
    next_time_ = samples.time + frame_seconds;
    const std::span<const float> left(samples.left, samples.count);
    if (!converter_) {
        store(left);
        return;
    }
    converted_.clear();
    converter_->process(left, converted_);
    store(converted_);
}

void Mpeg1SoundRing::drain_near_end(int points) {
    if (!converter_ || !converter_->holding() || !next_point_) return;
    if (written_ - voice_ > points) return;
    converted_.clear();
    converter_->flush(converted_);
    store(converted_);
    // Whatever comes next starts a run of its own.
    next_point_.reset();
}

void Mpeg1SoundRing::end() {
    drain_near_end(static_cast<int>(points_.size()));
    silence_range(std::max(written_, voice_), voice_ + static_cast<std::int64_t>(points_.size()));
}

bool Mpeg1SoundRing::rest_before_ring_end() const {
    const auto size = static_cast<std::int64_t>(points_.size());
    return voice_ % size + std::max<std::int64_t>(0, written_ - voice_) <= size;
}

void Mpeg1SoundRing::voice_restarted() {
    const auto size = static_cast<std::int64_t>(points_.size());
    voice_ = (std::max(voice_, written_) + size - 1) / size * size;
    written_ = std::max(written_, voice_);
    last_position_ = 0;
    voice_known_ = true;
}
