// The global `GL` object: the window's size and the enumerants that scripts pass to the GL.
#pragma once

#include <mujs.h>

namespace kaxo::gl {

// Builds the object for this run's interpreter and stores it as the global `GL`.
void define_constants(js_State* J);

} // namespace kaxo::gl
