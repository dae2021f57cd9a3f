// The media library's part of every run, which each program hands to the run cycle in its
// `Platform`: the library's start and end, the timer, keyboard and mouse, the graphics mode with
// the default render bitmap, each frame's input and the rests between frames.
#pragma once

#include "core/run.h"

namespace kaxo::media {

extern const MediaSession session;

} // namespace kaxo::media
