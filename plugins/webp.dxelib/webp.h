// WEBP images over libwebp: a 32-bit bitmap from a stream, and a bitmap of any depth saved in
// its true colours as lossy data of quality 95.
#pragma once

#include "core/save.h"

#include <mujs.h>

struct BITMAP;
struct PACKFILE;

namespace kaxo::webp {

BITMAP* load_pf(PACKFILE* stream);
Saved save_bitmap(BITMAP* bmp, const char* path);

void init_webp(js_State* J);

} // namespace kaxo::webp
