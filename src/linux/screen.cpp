#include "linux/screen.h"

#include "core/kaxo.h"

#include <allegro.h>

namespace kaxo::linux_program {

int graphics_driver() {
    return Kaxo.fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
}

} // namespace kaxo::linux_program
