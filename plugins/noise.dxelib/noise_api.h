// Registers the global noise functions of a run.
#pragma once

#include <mujs.h>

namespace kaxo {
void init_noise(js_State* J);
}
