// The OpenGL module: scripts draw with the fixed-function GL into a window of their own, next
// to the media library's screen. `init_gl` registers the script API for one run; `shutdown_gl`
// closes every GL window at the end of each run, whether or not the script opened one.
#pragma once

#include <mujs.h>

namespace kaxo {

void init_gl(js_State* J);
void shutdown_gl();

} // namespace kaxo
