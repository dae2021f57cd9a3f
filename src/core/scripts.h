// The runtime's side of the interpreter: its hooks, the protected call of a global function,
// and running scripts from files, ZIP entries and the boot archive.
#pragma once

#include "script/interpreter.h"

#include <span>

namespace kaxo {

// The hooks every interpreter of a run is created with.
script::Hooks interpreter_hooks();

// Calls the global function `name` with `this` null and no arguments; on an error its text
// becomes the last error and ">>> Error calling %s: %s" is printed.
bool call_global_function(js_State* J, const char* name);

// Defines `JSBOOTPATH` and runs the boot scripts, from the boot archive when it can be opened,
// else from the "JSBOOT/" folder. A failing one is reported; the next still runs.
void run_boot_scripts(js_State* J, std::span<const char* const> scripts);

} // namespace kaxo

extern "C" {
// Runs a script file or ZIP entry in the global scope: 0 on success, 1 after a reported error.
int kaxo_do_file(js_State* J, const char* name);
// Runs `name` from the boot archive.
int kaxo_do_zipfile(js_State* J, const char* unused, const char* name);
}
