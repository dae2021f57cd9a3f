// The two symbol tables that the program exports to the modules it loads, without their end
// entries.
#pragma once

#include <sys/dxe.h>

#include <span>

namespace kaxo::dos_program {

std::span<const dxe_symbol_table> driver_symbol_table();
std::span<const dxe_symbol_table> plugin_symbol_table();

} // namespace kaxo::dos_program
