// The processor's port input and output instructions, and the extended key reader.
#pragma once

#include <cstdint>

extern "C" {
std::uint8_t inportb(std::uint16_t port);
std::uint16_t inportw(std::uint16_t port);
std::uint32_t inportl(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);
void outportw(std::uint16_t port, std::uint16_t value);
void outportl(std::uint16_t port, std::uint32_t value);

// Waits for a key: its character, 256 + the BIOS scan code for function, cursor and editing keys,
// 512 + the scan code for the grey cursor block.
int getxkey(void);
}
