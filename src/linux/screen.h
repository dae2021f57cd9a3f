// How the Linux program opens its screen.
#pragma once

namespace kaxo::linux_program {

// A window, or the full screen with -u.
int graphics_driver();

} // namespace kaxo::linux_program
