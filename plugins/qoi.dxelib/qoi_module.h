// The QOI module's start routine.
#pragma once

#include <mujs.h>

namespace kaxo::qoi {

void init_qoi(js_State* J);
// The file type "qoi" and the datafile object, for the media library's loaders.
void register_qoi_types();

} // namespace kaxo::qoi
