// The printer BIOS and the keyboard BIOS.
#pragma once

extern "C" {
// INT 17h with AH = command, AL = byte, DX = printer; the printer's status byte.
int biosprint(int command, int byte, int printer);
// INT 16h with AH = command; 12h gives the extended shift status (bits 0 and 1: the Shift keys).
int bioskey(int command);
}
