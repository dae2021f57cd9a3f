// A plug-in module without a shutdown function that imports a function of a module loaded
// before it.
#include "module.h"

#include <mujs.h>

extern "C" int counter_total();

namespace {

int inits = 0;

void adder_total(js_State* J) {
    js_pushnumber(J, counter_total() + js_tonumber(J, 1));
}

void adder_inits(js_State* J) {
    js_pushnumber(J, inits);
}

} // namespace

DXE_EXPORT void init_adder(js_State* J) {
    ++inits;
    js_newcfunction(J, adder_total, "AdderTotal", 1);
    js_setglobal(J, "AdderTotal");
    js_newcfunction(J, adder_inits, "AdderInits", 0);
    js_setglobal(J, "AdderInits");
}
