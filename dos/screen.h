// How the DOS program opens its screen, keeps its tick handler resident and goes back to the
// text screen.
#pragma once

namespace kaxo::dos_program {

// Always the media library's own choice of the card's driver.
int graphics_driver();
// Locks in physical memory what runs at interrupt time: the resident code and data sections
// (the tick handler, the VGM player's timer routine and what they call and read) and the tick
// counter.
void lock_resident();
// Once the media library's timer runs: locks the resident memory before the tick handler is
// installed, and keeps Ctrl+C ignored, although the media library installs signal handlers of
// its own when it starts.
void timer_started();
// BIOS video mode 3: 80x25 colour text.
void text_mode();

} // namespace kaxo::dos_program
