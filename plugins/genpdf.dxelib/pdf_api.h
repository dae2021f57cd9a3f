// Registers the PDF document class and its constants for a run.
#pragma once

#include <mujs.h>

namespace kaxo {
void init_genpdf(js_State* J);
}
