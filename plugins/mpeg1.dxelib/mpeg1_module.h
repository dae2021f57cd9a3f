// The MPEG1 script class: plays an MPEG-1 system stream into the render target and a looping
// voice of the media library.
#pragma once

#include <mujs.h>

extern "C" void init_mpeg1(js_State* J);
