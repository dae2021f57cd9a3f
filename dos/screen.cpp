/*
 * Supplies the screen and timer hooks that main stores in the Platform record. Locking matters
 * because a page fault cannot be served while a hardware interrupt is being handled.
 */
#include "dos/screen.h"

#include "core/kaxo.h"
#include "core/resident.h"

#include <allegro.h>
#include <dpmi.h>
#include <go32.h>

#include <csignal>
#include <cstdint>

namespace kaxo::dos_program {

namespace {

constexpr int video_interrupt = 0x10;
constexpr std::uint16_t set_text_mode_80x25 = 0x0003;

} // namespace

int graphics_driver() {
    return GFX_AUTODETECT;
}

// Modules and the lock below rely on the counter's width.
static_assert(sizeof Kaxo.ticks == 4, "the DOS tick counter is 32 bits wide");

void lock_resident() {
    _go32_dpmi_lock_data(&Kaxo.ticks, sizeof Kaxo.ticks);
    // The linker defines the start and stop symbols around the section, so their difference is its
    // size and newly added resident code is covered without a change here.
    _go32_dpmi_lock_code(
        __start_kaxo_resident_code,
        static_cast<unsigned long>(__stop_kaxo_resident_code - __start_kaxo_resident_code));
    _go32_dpmi_lock_data(
        __start_kaxo_resident_data,
        static_cast<unsigned long>(__stop_kaxo_resident_data - __start_kaxo_resident_data));
}

void timer_started() {
    std::signal(SIGINT, SIG_IGN);
    lock_resident();
}

void text_mode() {
    __dpmi_regs r{};
    r.x.ax = set_text_mode_80x25;
    __dpmi_int(video_interrupt, &r);
}

} // namespace kaxo::dos_program
