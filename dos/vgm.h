// VGM music on the OPL2 FM chip (ports 0x388 and 0x389): one song at a time, played by a timer
// callback about a thousand times a second that reads the song's commands and writes the chip's
// registers itself. On DOS the callback runs at interrupt time; here it runs on the media
// library's timer thread, so the fields that it shares with the script's thread are atomic.
#pragma once

#include <mujs.h>

#include <atomic>
#include <cstdint>
#include <span>

extern "C" {

// The one song. The script's thread changes it only while the callback is not installed,
// except `position`, which `VgmPos` reads while the song plays.
struct VgmState {
    std::atomic<std::int32_t> wait;        // samples still to wait before the next command
    std::atomic<std::uint32_t> length;     // bytes of command data
    std::atomic<std::uint32_t> position;   // offset of the next command in the command data
    std::atomic<const std::uint8_t*> data; // first command byte; null: nothing to play
    std::uint8_t* file;                    // the whole file, owned here
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
              std::atomic<const std::uint8_t*>::is_always_lock_free);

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
// On success the player takes `file` (allocated with malloc); otherwise `file` stays with the
// player too, unplayable, as the next load or discard releases it.
const char* vgm_take_song(std::uint8_t* file, std::size_t size);
// `VgmDiscard` without the chip: no song afterwards.
void vgm_release_song();

// Whether the chip answers at its ports: its timer 1 must run out within 80 ms.
bool vgm_probe_chip();
// Writes 0 to all 256 register numbers.
void vgm_silence();
// Keeps the chip write, the timer routine and the four fields that it reads resident, because
// the routine runs at interrupt time.
void vgm_lock_interrupt_code();

void init_vgm(js_State* J);
void shutdown_vgm();

} // namespace kaxo::dos_program
