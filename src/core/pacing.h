// The frame pacing: frames keep the wanted rate on average, and the rate shown is that of the
// frames of the last second. Times are milliseconds on a steady clock of the caller's; this
// file knows no clock, so that the arithmetic can be followed frame by frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kaxo {

// The wanted rate as the pacing takes it: a rate that is not a positive finite number (0, a
// negative one, NaN, infinity) asks for no pacing at all, and is 0.
float usable_rate(float wanted) noexcept;

class FramePacer {
  public:
    // A frame that ends later than this after its due time does not make up for the frames it
    // missed by running the next ones without a wait: the schedule starts again from it.
    static constexpr double catch_up_limit = 250.0;

    // The frame that started at `start` has ended at `now`: the time at which the next frame is
    // due, never before `now`. Frame n after the rate was set (or the schedule started again) is
    // due n * 1000 / rate milliseconds after the start of the frame that set it, so that waits
    // cut to the clock's steps or a frame that ran late are made up by the next waits. At a rate
    // of 0 the next frame is due at once.
    double next_due(double start, double now, float wanted) noexcept;

    // The frame that started at `start` ended at `end`, after its wait: the rate of the frames
    // that ended within the last second, each measured from the end of the one before it (the
    // first frame from its start).
    float frame_ended(double start, double end) noexcept;

  private:
    // Enough frames for a second at any rate that a frame can be drawn at; beyond it, the
    // rate is that of the last ones.
    static constexpr std::size_t max_marks = 4096;

    float rate = 0;
    double origin = 0;
    std::uint64_t frames = 0;
    bool scheduled = false;

    // The ends of the latest frames, oldest first from `oldest`, after the one mark at or
    // before the last second (at first the first frame's start).
    std::array<double, max_marks> marks{};
    std::size_t oldest = 0;
    std::size_t count = 0;
    float measured = 0;

    double mark(std::size_t i) const noexcept { return marks[(oldest + i) % max_marks]; }
    void add_mark(double time) noexcept;
};

} // namespace kaxo
