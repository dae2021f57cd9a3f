// Starting the shape library on X11. The library ends the process when it cannot open the
// display or find its GL extension there, so both are tried first on a connection of our own.
#include "gl_window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <memory>

namespace kaxo::gl {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};

bool display_has_gl() {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return false;
    int error_base = 0;
    int event_base = 0;
    return glXQueryExtension(display.get(), &error_base, &event_base);
}

bool start_shapes() {
    if (!display_has_gl()) return false;
    int argc = 1;
    char name[] = "kaxo";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    return true;
}

} // namespace

bool shapes_ready() {
    if (!window_open()) return false;
    // Once per process: the library refuses a second start, and it outlives every run.
    static const bool ready = start_shapes();
    return ready;
}

} // namespace kaxo::gl
