// The port access of the DOS runtime, for building the VGM player's timer routine alone: writes
// go nowhere and reads give an idle bus.
#pragma once

#include <cstdint>

inline void outportb(std::uint16_t, std::uint8_t) {}
inline std::uint8_t inportb(std::uint16_t) {
    return 0xFF;
}
