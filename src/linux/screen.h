// How the Linux program opens its screen and shows a frame.
#pragma once

namespace kaxo::linux_program {

// A window, or the full screen with -u.
int graphics_driver();
// Copies the default render bitmap to the window, the mouse pointer hidden meanwhile.
void present();
// Why the media library could not start: the X display that could not be reached.
const char* media_failure();

} // namespace kaxo::linux_program
