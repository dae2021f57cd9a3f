// What the settings record of the DOS program has that the Linux program's does not.
#pragma once

#include <cstdint>

struct LoadedLibrary;

// The millisecond counter is 32 bits wide here: it wraps after about 49.7 days.
using kaxo_ticks_t = std::uint32_t;

// The field that sits between `num_allocs` and `last_mouse_x`: the newest loaded plug-in
// module, the head of their list.
#define KAXO_PLATFORM_FIELD LoadedLibrary* loaded_libraries;

// The DOS program has no resampler: the one that the Linux program calls is not built for DOS,
// so a sample plays at the rate that the mixer steps to, as in any program of the DOS media
// library.
#define KAXO_RESAMPLED_SOUND 0
