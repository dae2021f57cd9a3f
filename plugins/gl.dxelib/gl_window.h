// The GL window and its context, over the window library; and the shape library's one-time
// start. Only the window functions of the script API reach these.
#pragma once

namespace kaxo::gl {

// The window is always this size, whatever the screen's.
inline constexpr int window_width = 640;
inline constexpr int window_height = 480;

// Opens a further window, makes its context current and starts the extension loader on it;
// the failure message when a step fails (the window stays open when only the loader failed).
const char* open_window();

// Closes every window and the window library; harmless when nothing is open.
void close_windows();

// Shows the frame drawn so far, when a window is open.
void swap_buffers();

bool window_open();

// Whether the shape library can draw: only into an open window, since without one it would
// have nothing to draw into and would load the GL driver itself. It is started on the first
// such call, once per process; false (and no shape drawn) when it cannot start, which must not
// end the program.
bool shapes_ready();

} // namespace kaxo::gl
