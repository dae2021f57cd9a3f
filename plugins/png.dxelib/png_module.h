// The PNG module's start routine: `SavePngImage`, which writes the render target as a PNG file.
#pragma once

#include <mujs.h>

namespace kaxo::png {

void init_png(js_State* J);

} // namespace kaxo::png
