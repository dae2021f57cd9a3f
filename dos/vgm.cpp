#include "dos/vgm.h"

#include "core/run.h"
#include "dos/vgm_format.h"

#include <allegro.h>
#include <go32.h>
#include <pc.h>

#include <cstdlib>

KAXO_RESIDENT_DATA VgmState vgm_state;

namespace kaxo::dos_program {

namespace {

using std::memory_order_relaxed;

constexpr std::uint16_t opl2_address_port = 0x388; // also the status port
constexpr std::uint16_t opl2_data_port = 0x389;
constexpr int settle_after_address = 24;
constexpr int settle_after_data = 99;
constexpr int opl2_registers = 256;

enum Command : std::uint8_t {
    opl2_write = 0x5A,
    wait_samples = 0x61,
    wait_60th = 0x62,
    wait_50th = 0x63,
    end_of_data = 0x66,
    short_wait_first = 0x70,
    short_wait_last = 0x7F,
};
constexpr std::int32_t samples_60th = 735;
constexpr std::int32_t samples_50th = 882;
constexpr std::uint8_t short_wait_mask = 0x0F;

// The version of the loaded song, for the commands whose length depends on it; written only
// while the callback is not installed.
KAXO_RESIDENT_DATA VgmShared<std::uint32_t> song_version;

// The chip's registers and status bits that the probe uses.
constexpr int reg_test = 0x01, reg_timer1 = 0x02, reg_timer_control = 0x04;
constexpr int timers_reset = 0x60, flags_reset = 0x80, timer1_start = 0x21, timer1_preset = 0xFF;
constexpr std::uint8_t status_mask = 0xE0, status_timer1_expired = 0xC0;
constexpr unsigned probe_wait_ms = 80;

} // namespace

const char* vgm_take_song(std::uint8_t* file, std::size_t size) {
    vgm_state.file = file;
    vgm::Layout layout;
    switch (vgm::check_header({file, size}, &layout)) {
    case vgm::Header::foreign: return "VGM header error.";
    case vgm::Header::damaged: return "VGM format error.";
    case vgm::Header::too_old: return "only VGM >= 1.51 is supported.";
    case vgm::Header::ok: break;
    }
    song_version.store(layout.version, memory_order_relaxed);
    const std::size_t length = size - layout.data_start;
    // The timer routine reads the commands at interrupt time too.
    if (length) _go32_dpmi_lock_data(file + layout.data_start, length);
    vgm_state.length.store(static_cast<std::uint32_t>(length), memory_order_relaxed);
    vgm_state.data.store(file + layout.data_start, std::memory_order_release);
    return nullptr;
}

void vgm_release_song() {
    std::free(vgm_state.file);
    vgm_state.file = nullptr;
    vgm_state.data.store(nullptr, memory_order_relaxed);
    vgm_state.position.store(0, memory_order_relaxed);
    vgm_state.length.store(0, memory_order_relaxed);
    vgm_state.wait.store(0, memory_order_relaxed);
}

bool vgm_probe_chip() {
    vgm_opl2_write(reg_test, 0x00);
    vgm_opl2_write(reg_timer_control, timers_reset);
    vgm_opl2_write(reg_timer_control, flags_reset);
    const std::uint8_t before = inportb(opl2_address_port);
    vgm_opl2_write(reg_timer1, timer1_preset);
    vgm_opl2_write(reg_timer_control, timer1_start);
    // Open sockets are served while the timer runs.
    rest_callback(probe_wait_ms, [] { service_network(); });
    const std::uint8_t after = inportb(opl2_address_port);
    vgm_opl2_write(reg_timer_control, timers_reset);
    vgm_opl2_write(reg_timer_control, flags_reset);
    return (before & status_mask) == 0 && (after & status_mask) == status_timer1_expired;
}

void vgm_silence() {
    for (int reg = 0; reg < opl2_registers; ++reg)
        vgm_opl2_write(reg, 0);
}

} // namespace kaxo::dos_program

extern "C" {

using kaxo::dos_program::opl2_address_port;
using kaxo::dos_program::opl2_data_port;

KAXO_RESIDENT_CODE void vgm_opl2_write(int reg, int value) {
    using namespace kaxo::dos_program;
    outportb(opl2_address_port, static_cast<std::uint8_t>(reg));
    for (int i = 0; i < settle_after_address; ++i)
        (void)inportb(opl2_address_port);
    outportb(opl2_data_port, static_cast<std::uint8_t>(value));
    for (int i = 0; i < settle_after_data; ++i)
        (void)inportb(opl2_address_port);
}

// Runs at interrupt time: it allocates nothing and calls nothing but the port access, and it
// never reads outside the command data. A command that the format does not define, or one cut
// short by the end of the file, ends the song as if the data ended there.
//
// `wait` is the time from this call to the next command's, in samples: each call takes its 44
// samples off, and once the next command is due its commands run until a wait puts the one
// after them in the future again. Each wait adds to what is left of the one before, so that no
// rounding to whole calls builds up: every command runs on the first call at or after its own
// time, and a song keeps its tempo within one call.
KAXO_RESIDENT_CODE void vgm_timer_handler() {
    using namespace kaxo::dos_program;
    VgmState& s = vgm_state;
    std::int32_t wait = s.wait.load(memory_order_relaxed) - vgm_samples_per_call;
    if (wait > 0) {
        s.wait.store(wait, memory_order_relaxed);
        return;
    }
    const std::uint8_t* const data = s.data.load(std::memory_order_acquire);
    const std::uint32_t length = s.length.load(memory_order_relaxed);
    std::uint32_t position = s.position.load(memory_order_relaxed);
    if (!data) return;
    while (position < length) {
        const std::uint8_t* at = data + position;
        const std::uint32_t left = length - position;
        const std::uint8_t command = at[0];
        if (command == end_of_data) {
            s.position.store(0, memory_order_relaxed);
            s.wait.store(wait, memory_order_relaxed);
            return;
        }
        const std::uint32_t size =
            kaxo::vgm::command_length(at, left, song_version.load(memory_order_relaxed));
        if (size == kaxo::vgm::undefined_length) {
            position = length;
            break;
        }
        if (command == opl2_write) {
            vgm_opl2_write(at[1], at[2]);
        } else if (command == wait_samples) {
            wait += at[1] | at[2] << 8;
        } else if (command == wait_60th) {
            wait += samples_60th;
        } else if (command == wait_50th) {
            wait += samples_50th;
        } else if (command >= short_wait_first && command <= short_wait_last) {
            wait += (command & short_wait_mask) + 1;
        }
        position += size;
        if (wait > 0) break;
    }
    // A song that ran out of commands has no time left to keep.
    if (position >= length) wait = 0;
    s.position.store(position, memory_order_relaxed);
    s.wait.store(wait, memory_order_relaxed);
}
}
