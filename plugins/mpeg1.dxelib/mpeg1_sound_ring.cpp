#include "mpeg1_sound_ring.h"

#include <algorithm>

double mpeg1_ring_lead(int samplerate) {
    return samplerate > 0
               ? static_cast<double>(mpeg1_ring_lead_slots * mpeg1_samples_per_frame) / samplerate
               : 0;
}

void Mpeg1SoundRing::silence() {
    std::fill(points_.begin(), points_.end(), silence_point);
}

void Mpeg1SoundRing::write(const mpeg1_samples& samples, int voice_position) {
    if (restart_ && voice_position >= 0)
        slot_ =
            (voice_position / mpeg1_samples_per_frame % mpeg1_ring_slots + 1) % mpeg1_ring_slots;
    restart_ = false;
    std::span<std::uint16_t> slot = points_.subspan(
        static_cast<std::size_t>(slot_) * mpeg1_samples_per_frame, mpeg1_samples_per_frame);
    // The ring is mono: stereo streams play their left channel.
    for (int i = 0; i < mpeg1_samples_per_frame; ++i)
        slot[static_cast<std::size_t>(i)] = mpeg1_sample_point(samples.left[i]);
    slot_ = (slot_ + 1) % mpeg1_ring_slots;
}
