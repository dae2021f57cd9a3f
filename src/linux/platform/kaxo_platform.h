// What the settings record of the Linux program has that the DOS program's does not.
#pragma once

#include <cstdint>

// The millisecond counter is 64 bits wide here.
using kaxo_ticks_t = std::uint64_t;

// The field that sits between `num_allocs` and `last_mouse_x`.
#define KAXO_PLATFORM_FIELD std::uint8_t fullscreen;

// Sound at a rate that the media library's mixer would play flat is resampled to the mixer's
// rate (media/sound_rate.h).
#define KAXO_RESAMPLED_SOUND 1
