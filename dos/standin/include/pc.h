// The processor's port input and output instructions.
#pragma once

#include <cstdint>

extern "C" {
std::uint8_t inportb(std::uint16_t port);
std::uint16_t inportw(std::uint16_t port);
std::uint32_t inportl(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);
void outportw(std::uint16_t port, std::uint16_t value);
void outportl(std::uint16_t port, std::uint32_t value);
}
