/*
 * Shows a finished frame by one unscaled blit.
 */
#include "media/screen.h"

#include "core/kaxo.h"

#include <allegro.h>

namespace kaxo::media {

void present() {
    // Drawing under a shown software pointer could corrupt the picture around it.
    show_mouse(nullptr);
    blit(Kaxo.render_bm, screen, 0, 0, 0, 0, Kaxo.render_bm->w, Kaxo.render_bm->h);
    if (Kaxo.mouse_visible) show_mouse(screen);
}

} // namespace kaxo::media
