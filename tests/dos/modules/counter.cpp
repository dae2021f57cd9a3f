// A plug-in module that counts how often it is started and shut down, reads the settings
// record, and reaches the interpreter and the runtime library only through the program's
// exported names. It exports `counter_total` for modules loaded after it.
#include "core/kaxo.h"
#include "module.h"

#include <mujs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int inits = 0;
int shutdowns = 0;

void counter_inits(js_State* J) {
    js_pushnumber(J, inits);
}

void counter_shutdowns(js_State* J) {
    js_pushnumber(J, shutdowns);
}

void counter_width(js_State* J) {
    js_pushnumber(J, Kaxo.width);
}

// Joins two texts with the runtime library's allocation and formatting.
void counter_join(js_State* J) {
    const char* a = js_tostring(J, 1);
    const char* b = js_tostring(J, 2);
    const std::size_t size = std::strlen(a) + std::strlen(b) + 2;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text) js_error(J, "Out of memory");
    std::snprintf(text, size, "%s+%s", a, b);
    js_pushstring(J, text);
    std::free(text);
}

void define(js_State* J, js_CFunction function, const char* name, int length) {
    js_newcfunction(J, function, name, length);
    js_setglobal(J, name);
}

} // namespace

DXE_EXPORT int counter_total() {
    return inits + shutdowns;
}

DXE_EXPORT void init_counter(js_State* J) {
    ++inits;
    define(J, counter_inits, "CounterInits", 0);
    define(J, counter_shutdowns, "CounterShutdowns", 0);
    define(J, counter_width, "CounterWidth", 0);
    define(J, counter_join, "CounterJoin", 2);
}

DXE_EXPORT void shutdown_counter() {
    ++shutdowns;
}
