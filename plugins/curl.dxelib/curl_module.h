// The `Curl` module: a blocking HTTP and HTTPS client for scripts.
#pragma once

#include <mujs.h>

namespace kaxo {

// Registers the `Curl` class; runs at every start of a script run.
void init_curl(js_State* J);
// Releases the transfer library's global state.
void shutdown_curl();

} // namespace kaxo
