// The `SQLite` module: database files for scripts.
#pragma once

#include <mujs.h>

namespace kaxo {

// Registers the `SQLite` class; runs at every start of a script run.
void init_sqlite(js_State* J);

} // namespace kaxo
