// Registers `DoubleArray` and the neural network class of a run.
#pragma once

#include <mujs.h>

namespace kaxo {
void init_neural(js_State* J);
}
