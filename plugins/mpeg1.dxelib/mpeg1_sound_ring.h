// The ring that a looping voice of the media library plays: 16 slots of one decoded audio frame
// each, as unsigned 16-bit mono points. Frames are written a fixed number of slots ahead of the
// voice, so that each one lands after the voice has left the slot's previous frame and before
// it reaches the new one.
#pragma once

#include "mpeg1_audio.h"

#include <cstdint>
#include <span>

inline constexpr int mpeg1_ring_slots = 16;
inline constexpr int mpeg1_ring_points = mpeg1_ring_slots * mpeg1_samples_per_frame; // 18432
// How many frames the audio is decoded ahead of the clock: half the ring, which leaves as much
// room for a late `Play` as for a voice that started late.
inline constexpr int mpeg1_ring_lead_slots = mpeg1_ring_slots / 2;

// The lead in seconds at a sample rate; 0 without audio.
double mpeg1_ring_lead(int samplerate);

class Mpeg1SoundRing {
  public:
    static constexpr std::uint16_t silence_point = 0x8000;

    // `points` holds mpeg1_ring_points points; the ring writes them but does not own them.
    explicit Mpeg1SoundRing(std::span<std::uint16_t> points) : points_(points) {}

    void silence();
    // The stream starts again elsewhere (a rewind, a seek), so the voice's place in the ring no
    // longer follows it: the next frame is placed by the voice's position (below).
    void restart() { restart_ = true; }
    // Writes the left channel of one decoded frame to the next slot. `voice_position` is the
    // point that the voice plays now, -1 while it is stopped (it then starts at point 0, where
    // the first frame goes). `ahead` is how many points the frame's time lies ahead of the
    // clock: the first frame after a restart goes to the slot that the voice reaches then, and
    // the slots on the way are silenced.
    void write(const mpeg1_samples& samples, int voice_position, double ahead = 0);
    int slot() const { return slot_; }

  private:
    std::span<std::uint16_t> points_;
    int slot_ = 0;
    bool restart_ = false;
};
