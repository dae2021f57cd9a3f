// The DOS program's network start: the TCP/IP kit's start-up with its report in the log, and the
// host functions, among them the kit's own address and network mask.
#pragma once

#include <mujs.h>

namespace kaxo::dos_program {

void init_network(js_State* J);

} // namespace kaxo::dos_program
