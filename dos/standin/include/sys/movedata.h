// Copies between the program's memory and conventional memory, by linear address.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
void dosmemget(std::uint32_t linear, std::size_t size, void* to);
void dosmemput(const void* from, std::size_t size, std::uint32_t linear);
}
