// Registers the `Ogg` class, which streams an Ogg Vorbis file through the sound output.
#pragma once

#include <mujs.h>

namespace kaxo {
void init_vorbis(js_State* J);
}
