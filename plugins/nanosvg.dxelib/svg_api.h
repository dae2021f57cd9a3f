// Registers `Bitmap.prototype.RenderSVG`, which draws an SVG file into a bitmap.
#pragma once

#include <mujs.h>

namespace kaxo {
void init_nanosvg(js_State* J);
}
