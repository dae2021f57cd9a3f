#include "linux/screen.h"

#include "core/kaxo.h"

#include <allegro.h>

namespace kaxo::linux_program {

int graphics_driver() {
    return Kaxo.fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
}

void present() {
    show_mouse(nullptr);
    blit(Kaxo.render_bm, screen, 0, 0, 0, 0, Kaxo.render_bm->w, Kaxo.render_bm->h);
    if (Kaxo.mouse_visible) show_mouse(screen);
}

} // namespace kaxo::linux_program
