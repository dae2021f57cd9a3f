// The frame pacing arithmetic: the counter moves in 10 ms steps, so a frame that saw no step
// counts as one millisecond, and the rate is whole frames per second.
#pragma once

#include <cstdint>

namespace kaxo {

// Frames per second that a frame of `elapsed` milliseconds (at least 1) measures.
constexpr float measured_fps(std::uint64_t elapsed) {
    return static_cast<float>(1000 / (elapsed ? elapsed : 1));
}

// Milliseconds to wait after a frame of `elapsed` milliseconds so that the rate does not
// exceed `wanted`; 0 when the frame was slow enough or no sensible target is set.
constexpr unsigned int pacing_wait(std::uint64_t elapsed, float wanted) {
    if (!(wanted > 0) || measured_fps(elapsed) <= wanted) return 0;
    const float wait = 1000.0f / wanted - static_cast<float>(elapsed);
    return wait >= 1 ? static_cast<unsigned int>(wait) : 0;
}

} // namespace kaxo
