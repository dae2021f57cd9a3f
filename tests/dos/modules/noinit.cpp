// A plug-in module without an init function: it loads, but cannot be started.
#include "module.h"

#include <mujs.h>

DXE_EXPORT void start_noinit(js_State* J) {
    js_pushundefined(J);
}
