// The Linux program's host functions: the shared ones, with the interface list first.
#pragma once

#include <mujs.h>

namespace kaxo::linux_program {

void init_network(js_State* J);

} // namespace kaxo::linux_program
