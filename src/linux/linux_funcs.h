// The Linux program's registration of the runtime functions.
#pragma once

#include <mujs.h>

namespace kaxo::linux_program {

inline constexpr const char* version = "V1.12";

void init_funcs(js_State* J);

} // namespace kaxo::linux_program
