/*
 * Works out when the next frame is due and how fast frames really ran. `next_due` counts frames
 * from a fixed origin, while `frame_ended` keeps a ring of end times.
 */
#include "core/pacing.h"

#include <cmath>

namespace kaxo {

namespace {

constexpr double second = 1000.0;

} // namespace

float usable_rate(float wanted) noexcept {
    return std::isfinite(wanted) && wanted > 0 ? wanted : 0.0f;
}

double FramePacer::next_due(double start, double now, float wanted) noexcept {
    const float wanted_rate = usable_rate(wanted);
    if (wanted_rate == 0) {
        scheduled = false;
        return now;
    }
    if (!scheduled || wanted_rate != rate) {
        scheduled = true;
        rate = wanted_rate;
        origin = start;
        frames = 0;
    }
    const double period = second / rate;
    // At a rate of 50 and an origin of 0, frames are due at 20, 40 and 60.
    double due = origin + static_cast<double>(frames + 1) * period;
    if (now - due > catch_up_limit) {
        // Too far behind to make up: the next frame starts a new schedule, now.
        origin = now;
        frames = 0;
        return now;
    }
    ++frames;
    return due > now ? due : now;
}

void FramePacer::add_mark(double time) noexcept {
    if (count == max_marks) {
        oldest = (oldest + 1) % max_marks;
        --count;
    }
    marks[(oldest + count) % max_marks] = time;
    ++count;
}

float FramePacer::frame_ended(double start, double end) noexcept {
    if (count == 0) add_mark(start);
    add_mark(end);
    // Keeps one mark at or before the last second as the base: of 0, 500, 1000 and 1500 only 0
    // goes, leaving 2 frames over 1000 ms, a rate of 2.
    while (count > 2 && mark(1) <= end - second) {
        oldest = (oldest + 1) % max_marks;
        --count;
    }
    const double span = end - mark(0);
    if (span > 0) measured = static_cast<float>(static_cast<double>(count - 1) * second / span);
    return measured;
}

} // namespace kaxo
