// How the Linux program opens its screen and shows a frame.
#pragma once

namespace kaxo::linux_program {

// A window, or the full screen with -u.
int graphics_driver();
// Copies the default render bitmap to the window, the mouse pointer hidden meanwhile.
void present();

} // namespace kaxo::linux_program
