// The ring that a looping voice of the media library plays, as unsigned 16-bit mono points, and
// the clock that the pictures follow while it sounds.
//
// The voice is the clock. Its position, followed lap by lap, counts the points that the mixer
// has taken; from the moment that the stream starts (again), each point of the ring stands for
// one moment of the stream: point n for anchor time + (n − anchor point) / ring rate. Decoded
// sound is written where its time puts it, and the pictures are shown for the time of the point
// that the voice has reached, so that sound and pictures keep in step however the mixer's rate
// differs from the program's clock, and no sound is played twice or skipped while the program
// keeps up. What the voice has played is silenced behind it: a voice that runs past the written
// sound (a program that stalls for longer than the lead) hears silence, never old sound.
#pragma once

#include "mpeg1_audio.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr int mpeg1_ring_slots = 16;
inline constexpr int mpeg1_ring_points = mpeg1_ring_slots * mpeg1_samples_per_frame; // 18432
// How far the audio is decoded ahead of the clock: half the ring, which leaves as much room for
// a late `Play` as for the mixer's own buffers.
inline constexpr int mpeg1_ring_lead_points = mpeg1_ring_points / 2;

// The lead in seconds at the ring's rate; 0 without audio.
double mpeg1_ring_lead(int ring_rate);

// The conversion of the stream's sound to the ring's rate, where the two differ: what comes out
// is in step with what went in, a little behind it while the converter holds the newest input.
class Mpeg1Converter {
  public:
    virtual ~Mpeg1Converter() = default;
    virtual void process(std::span<const float> in, std::vector<float>& out) = 0;
    // Everything that it holds, as if the stream ended here.
    virtual void flush(std::vector<float>& out) = 0;
    // Drops what it holds: the next input starts a new stream.
    virtual void clear() = 0;
    virtual bool holding() const = 0;
};

class Mpeg1SoundRing {
  public:
    static constexpr std::uint16_t silence_point = 0x8000;

    // `points` holds mpeg1_ring_points points, played at `ring_rate`; the ring writes them but
    // does not own them. Sound comes at `stream_rate` and goes through `converter` (the
    // caller's, kept as long as the ring) when the rates differ. `guard` is how many points
    // ahead of the voice's reported position the mixer may already be reading: nothing is
    // written nearer than that.
    Mpeg1SoundRing(std::span<std::uint16_t> points, int stream_rate, int ring_rate,
                   Mpeg1Converter* converter, int guard);

    void silence();
    // The stream starts again elsewhere (a rewind, a seek): its next moment is anchored anew
    // at the voice.
    void restart();
    // The voice's position in the ring (-1 while it is stopped) and the seconds that passed by
    // the program's clock since the last report, which tells apart laps that the voice made
    // meanwhile. Silences what the voice has played.
    void follow_voice(int position, double seconds);
    // The stream's time at the point that the voice has reached. Anchors the stream at the
    // voice when it is not anchored yet, with `player_time` as the time of its next moment.
    double voice_time(double player_time);
    // Writes the left channel of one decoded frame where its time puts it: the ring is mono,
    // so stereo streams play their left channel.
    void write(const mpeg1_samples& samples, double player_time);
    // Writes out what the converter holds once the voice comes within `points` of the end of
    // the written sound: at the end of the stream, or when the decoding falls behind.
    void drain_near_end(int points);
    // The stream has ended: what the converter holds is written, and all but the sound still
    // to come is silenced.
    void end();
    // Whether the sound still to come lies before the ring's last point, so that a voice that
    // plays the ring once more to its end, and stops there, plays all of it.
    bool rest_before_ring_end() const;
    // The voice starts (again) at the ring's first point, which follows all that is written.
    void voice_restarted();

    // Counted in points since the voice started: where the voice is and how far sound is
    // written.
    std::int64_t voice() const { return voice_; }
    std::int64_t written() const { return written_; }

  private:
    void anchor(double player_time);
    void store(std::span<const float> values);
    void silence_range(std::int64_t from, std::int64_t to);

    std::span<std::uint16_t> points_;
    int stream_rate_;
    int ring_rate_;
    Mpeg1Converter* converter_;
    int guard_;
    bool voice_known_ = false;
    int last_position_ = 0;
    std::int64_t voice_ = 0;
    std::int64_t written_ = 0;
    // The anchor: the point that stands for `anchor_time_`.
    std::optional<std::int64_t> anchor_point_;
    double anchor_time_ = 0;
    // Whether sound was written since the anchor was made.
    bool sounded_ = false;
    // The run of sound being written without a gap: where its next point goes, and the time
    // of the stream's next frame if it goes on without one.
    std::optional<std::int64_t> next_point_;
    double next_time_ = 0;
    std::vector<float> converted_;
};
