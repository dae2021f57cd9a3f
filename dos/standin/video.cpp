// The simulated PC's graphics card is a window on the host's display: the media library's own
// choice of a card driver becomes its choice of a windowed driver, because a full-screen mode of
// the host would hide the program where no real screen is attached and take over the host's
// screen where one is.
#include <allegro.h>

extern "C" {

int __real_set_gfx_mode(int card, int width, int height, int virtual_width, int virtual_height);

int __wrap_set_gfx_mode(int card, int width, int height, int virtual_width, int virtual_height) {
    if (card == GFX_AUTODETECT) card = GFX_AUTODETECT_WINDOWED;
    return __real_set_gfx_mode(card, width, height, virtual_width, virtual_height);
}
}
