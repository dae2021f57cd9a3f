// The QOI module's start routine.
#pragma once

#include <mujs.h>

namespace kaxo::qoi {

void init_qoi(js_State* J);

} // namespace kaxo::qoi
