// Far reads of memory outside the program's own segment, through a selector.
#pragma once

#include <cstdint>

extern "C" {
std::uint8_t _farpeekb(std::uint16_t selector, std::uint32_t offset);
std::uint16_t _farpeekw(std::uint16_t selector, std::uint32_t offset);
}
