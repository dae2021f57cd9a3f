// Registers `Bitmap.prototype.RenderSVG`, which draws an SVG file into a bitmap. The module is
// called nanosvg, the name that the start-up log shows (">>> init_nanosvg"), and like every module
// its folder and target carry that name; it draws through librsvg and cairo (`svg.h`).
#pragma once

#include <mujs.h>

namespace kaxo {
void init_nanosvg(js_State* J);
}
