// FLI and FLC animations through the media library's one FLIC player: the script pulls the due
// frame into the render target from `Loop()`.
#include "media/bitmap.h"
#include "media/flic_check.h"
#include "media/media.h"

#include <allegro.h>

#include <string>

namespace kaxo::media {

namespace {

constexpr int wait_for_retrace = 1;
// Tells whether the library's player holds a file; it guards close_fli and keeps FlicPlay from
// drawing without an animation.
bool open = false;

void close_player() {
    if (open) close_fli();
    open = false;
}

void flic_close(script::Call&) {
    close_player();
}

void flic_open(script::Call& call) {
    js_State* J = call.state();
    const std::string path = call.string(1);
    // The library has a single player, so the previous animation ends here, even if the new file
    // then fails to open.
    close_player();
    if (open_checked_fli(path.c_str()) != FLI_OK)
        script::fail("Could not open FLC/FLI %s", path.c_str());
    // Set before the first frame is decoded, so that close_player really closes the file if that
    // frame fails.
    open = true;
    if (next_fli_frame(1) != FLI_OK || !fli_bitmap) {
        close_player();
        script::fail("Could not open FLC/FLI %s", path.c_str());
    }
    script::define_number_object(J, "FLIC_WIDTH", fli_bitmap->w);
    script::define_number_object(J, "FLIC_HEIGHT", fli_bitmap->h);
}

// Draws the frame that FlicOpen or the previous call decoded, then decodes the next; without
// looping, the last frame is drawn by the call that returns -1. When the timer says no frame is
// due, nothing is drawn and no result is set.
void flic_play(script::Call& call) {
    const int x = call.int16(1), y = call.int16(2);
    const bool loop = call.boolean(3);
    if (!open || fli_timer <= 0) return;
    if (fli_pal_dirty_from <= fli_pal_dirty_to)
        set_palette_range(fli_palette, fli_pal_dirty_from, fli_pal_dirty_to, wait_for_retrace);
    blit(fli_bitmap, target(), 0, 0, x, y, fli_bitmap->w, fli_bitmap->h);
    const int result = next_fli_frame(loop);
    if (result == FLI_EOF) {
        call.result(-1);
        return;
    }
    call.result(fli_frame);
}

constexpr script::Function functions[] = {
    {"FlicClose", 0, script::native<flic_close>},
    {"FlicOpen", 1, script::native<flic_open>},
    {"FlicPlay", 3, script::native<flic_play>},
};

} // namespace

void init_flic(js_State* J) {
    script::define_functions(J, functions);
}

void shutdown_flic() {
    close_player();
}

} // namespace kaxo::media
