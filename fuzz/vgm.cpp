// A VGM file taken as `VgmLoad` takes it, then played by the timer routine to its end.
#include "harness.h"

#include "dos/vgm.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kaxo::dos_program;
    auto* file = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
    if (!file) return 0;
    if (size) std::memcpy(file, data, size);
    if (!vgm_take_song(file, size)) {
        // A whole song's waits would take minutes of calls; a bounded number reaches its commands.
        constexpr int most_calls = 20000;
        for (int i = 0; i < most_calls; ++i) {
            vgm_timer_handler();
            if (vgm_state.position.load() >= vgm_state.length.load()) break;
        }
    }
    vgm_release_song();
    return 0;
}
