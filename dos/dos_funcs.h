// The DOS program's registration of the runtime functions: its version and constants, the
// memory figures of the DPMI host, the current DOS drive, the drive letter of a file, and the
// plug-in module functions.
#pragma once

#include <mujs.h>

#include <cstdint>

namespace kaxo::dos_program {

inline constexpr const char* version = "V1.11";

void init_funcs(js_State* J);

// The memory figures of `MemoryInfo`, from the DPMI host's free memory report: the total and
// remaining bytes in unsigned 32-bit arithmetic, absent when the host does not know them.
struct MemoryFigures {
    bool known = false;
    std::uint32_t total = 0;
    std::uint32_t remaining = 0;
};
MemoryFigures memory_figures();

} // namespace kaxo::dos_program
