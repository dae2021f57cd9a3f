// The printer BIOS: command 0 sends a byte, 1 resets the printer, 2 reads its status.
#pragma once

extern "C" {
// INT 17h with AH = command, AL = byte, DX = printer; the printer's status byte.
int biosprint(int command, int byte, int printer);
}
