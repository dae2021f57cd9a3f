#include "mpeg1_sound_ring.h"

#include <algorithm>
#include <cmath>

double mpeg1_ring_lead(int samplerate) {
    return samplerate > 0
               ? static_cast<double>(mpeg1_ring_lead_slots * mpeg1_samples_per_frame) / samplerate
               : 0;
}

void Mpeg1SoundRing::silence() {
    std::fill(points_.begin(), points_.end(), silence_point);
}

void Mpeg1SoundRing::write(const mpeg1_samples& samples, int voice_position, double ahead) {
    if (restart_ && voice_position >= 0) {
        constexpr int frame = mpeg1_samples_per_frame;
        // Slots beyond the voice's: at least the next one, and no further than leaves the
        // lead its room.
        const int to_next = frame - voice_position % frame;
        const long later = std::lround((ahead - to_next) / frame);
        const int skip = static_cast<int>(
            std::clamp(later, 0L, static_cast<long>(mpeg1_ring_slots - mpeg1_ring_lead_slots - 2)));
        const int voice_slot = voice_position / frame % mpeg1_ring_slots;
        for (int k = 1; k <= skip; ++k) {
            const auto at = static_cast<std::size_t>((voice_slot + k) % mpeg1_ring_slots) * frame;
            std::fill_n(points_.begin() + static_cast<long>(at), frame, silence_point);
        }
        slot_ = (voice_slot + 1 + skip) % mpeg1_ring_slots;
    }
    restart_ = false;
    std::span<std::uint16_t> slot = points_.subspan(
        static_cast<std::size_t>(slot_) * mpeg1_samples_per_frame, mpeg1_samples_per_frame);
    // The ring is mono: stereo streams play their left channel.
    for (int i = 0; i < mpeg1_samples_per_frame; ++i)
        slot[static_cast<std::size_t>(i)] = mpeg1_sample_point(samples.left[i]);
    slot_ = (slot_ + 1) % mpeg1_ring_slots;
}
