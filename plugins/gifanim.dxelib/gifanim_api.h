// Registers the `GIFAnim` class, which plays GIF files frame by frame into the render target.
#pragma once

#include <mujs.h>

namespace kaxo {
void init_gifanim(js_State* J);
}
