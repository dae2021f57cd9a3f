// A plug-in module that imports two functions that the program does not export, `rewind` and
// `ftello`: the host's C library has them, but a module may only use the exported names.
#include "module.h"

#include <mujs.h>

#include <stdio.h>

DXE_EXPORT void init_rewinder(js_State* J) {
    FILE* file = fopen("test.js", "rb");
    rewind(file);
    js_pushnumber(J, static_cast<double>(ftello(file)));
    fclose(file);
    js_setglobal(J, "REWOUND");
}
