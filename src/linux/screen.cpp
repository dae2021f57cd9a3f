/*
 * Chooses the windowed or full-screen driver from the settings record, and explains a failed start
 * by trying the X display itself.
 */
#include "linux/screen.h"

#include "core/kaxo.h"

#include <X11/Xlib.h>
#include <allegro.h>

#include <string>

namespace kaxo::linux_program {

int graphics_driver() {
    return Kaxo.fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
}

const char* media_failure() {
    // Static, because the caller gets a pointer into it; the next failure overwrites the text.
    static std::string reason;
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
        return "";
    }
    const std::string name = XDisplayName(nullptr);
    reason =
        name.empty() ? "no X display is set (DISPLAY)" : "cannot connect to the X display " + name;
    return reason.c_str();
}

} // namespace kaxo::linux_program
