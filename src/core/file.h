// The script classes over files and archives: `File` and `Zip`.
#pragma once

#include <mujs.h>

namespace kaxo {

void init_file(js_State* J);
void init_zip(js_State* J);

} // namespace kaxo
