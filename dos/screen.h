// How the DOS program opens its screen, shows a frame, keeps its tick handler resident and goes
// back to the text screen.
#pragma once

namespace kaxo::dos_program {

// Always the media library's own choice of the card's driver.
int graphics_driver();
// Copies the default render bitmap to the screen, the mouse pointer hidden meanwhile.
void present();
// Once the media library's timer runs: locks the tick counter and the tick handler's code in
// physical memory, because the handler runs at interrupt time, and keeps Ctrl+C ignored,
// although the media library installs signal handlers of its own when it starts.
void timer_started();
// BIOS video mode 3: 80x25 colour text.
void text_mode();

} // namespace kaxo::dos_program
