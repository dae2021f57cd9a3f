// VGM music on the OPL2 FM chip (ports 0x388 and 0x389): one song at a time, played by a timer
// callback about a thousand times a second that reads the song's commands and writes the chip's
// registers itself. On DOS the callback runs at interrupt time; here it runs on the media
// library's timer thread, so the fields that it shares with the script's thread are atomic.
#pragma once

#include "core/resident.h"

#include <mujs.h>

#include <atomic>
#include <cstdint>
#include <span>

// A field that the script's thread shares with the timer routine: plain storage, read and
// written with the compiler's atomic built-ins. The accessors are always inlined and carry no
// sanitizer checks, so that the resident routine uses them without a call.
#define KAXO_VGM_SHARED_ACCESS                                                                     \
    __attribute__((always_inline, no_sanitize_address, no_sanitize_undefined))
static_assert(static_cast<int>(std::memory_order_relaxed) == __ATOMIC_RELAXED &&
              static_cast<int>(std::memory_order_acquire) == __ATOMIC_ACQUIRE &&
              static_cast<int>(std::memory_order_release) == __ATOMIC_RELEASE);
template <typename T> struct VgmShared {
    T value;
    KAXO_VGM_SHARED_ACCESS T load(std::memory_order order = std::memory_order_relaxed) const {
        return __atomic_load_n(&value, static_cast<int>(order));
    }
    KAXO_VGM_SHARED_ACCESS void store(T v, std::memory_order order = std::memory_order_relaxed) {
        __atomic_store_n(&value, v, static_cast<int>(order));
    }
};

extern "C" {

// The one song. The script's thread changes it only while the callback is not installed,
// except `position`, which `VgmPos` reads while the song plays.
struct VgmState {
    VgmShared<std::int32_t> wait;        // samples from the last call to the next command
    VgmShared<std::uint32_t> length;     // bytes of command data
    VgmShared<std::uint32_t> position;   // offset of the next command in the command data
    VgmShared<const std::uint8_t*> data; // first command byte; null: nothing to play
    std::uint8_t* file;                  // the whole file, owned here
};
static_assert(__atomic_always_lock_free(sizeof(std::uint32_t), nullptr) &&
              __atomic_always_lock_free(sizeof(const std::uint8_t*), nullptr));

// In the resident data, which the program locks.
extern VgmState vgm_state;

// One chip register write with the settling reads of the status port after each half.
void vgm_opl2_write(int reg, int value);
// The timer callback: serves a pending wait or runs commands until the next one.
void vgm_timer_handler();
}

namespace kaxo::dos_program {

// Interval-timer ticks between two callbacks (1,193,181 Hz / 1190, about 1002.67 calls a second)
// and the samples of 1/44100 s that each call consumes.
inline constexpr long vgm_timer_period = 1190;
inline constexpr std::int32_t vgm_samples_per_call = 44;
inline constexpr int vgm_calls_per_second = 1002;

// What `VgmLoad` makes of a file's bytes, the chip left aside: the song, or the error text.
// On success the player takes `file` (allocated with malloc) and locks its commands in memory;
// otherwise `file` stays with the player too, unplayable, as the next load or discard releases
// it.
const char* vgm_take_song(std::uint8_t* file, std::size_t size);
// `VgmDiscard` without the chip: no song afterwards.
void vgm_release_song();

// Whether the chip answers at its ports: its timer 1 must run out within 80 ms.
bool vgm_probe_chip();
// Writes 0 to all 256 register numbers.
void vgm_silence();

void init_vgm(js_State* J);
void shutdown_vgm();

} // namespace kaxo::dos_program
