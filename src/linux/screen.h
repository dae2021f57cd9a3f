// How the Linux program opens its screen.
#pragma once

namespace kaxo::linux_program {

// A window, or the full screen with -u.
int graphics_driver();
// Why the media library could not start: the X display that could not be reached.
const char* media_failure();

} // namespace kaxo::linux_program
