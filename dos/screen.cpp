#include "dos/screen.h"

#include "core/kaxo.h"
#include "core/run.h"

#include <allegro.h>
#include <dpmi.h>
#include <go32.h>

#include <csignal>
#include <cstdint>

namespace kaxo::dos_program {

namespace {

constexpr int video_interrupt = 0x10;
constexpr std::uint16_t set_text_mode_80x25 = 0x0003;
// The handler's size where the compiler placed its end marker elsewhere.
constexpr std::uintptr_t tick_handler_bytes = 16;

} // namespace

int graphics_driver() {
    return GFX_AUTODETECT;
}

void present() {
    show_mouse(nullptr);
    blit(Kaxo.render_bm, screen, 0, 0, 0, 0, Kaxo.render_bm->w, Kaxo.render_bm->h);
    if (Kaxo.mouse_visible) show_mouse(screen);
}

// Modules and the lock below rely on the counter's width.
static_assert(sizeof Kaxo.ticks == 4, "the DOS tick counter is 32 bits wide");

void timer_started() {
    std::signal(SIGINT, SIG_IGN);
    _go32_dpmi_lock_data(&Kaxo.ticks, sizeof Kaxo.ticks);
    const auto start = reinterpret_cast<std::uintptr_t>(&tick_handler);
    const auto end = reinterpret_cast<std::uintptr_t>(&tick_handler_end);
    _go32_dpmi_lock_code(reinterpret_cast<void*>(start),
                         end > start ? end - start : tick_handler_bytes);
}

void text_mode() {
    __dpmi_regs r{};
    r.x.ax = set_text_mode_80x25;
    __dpmi_int(video_interrupt, &r);
}

} // namespace kaxo::dos_program
