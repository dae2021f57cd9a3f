// `SavePngImage`: the render target through the PNG library's saver, in its own colour depth.
#include "png_module.h"

#include "core/log.h"
#include "media/bitmap.h"
#include "media/image_load.h"

#include <allegro.h>
#include <loadpng.h>

#include <cstring>
#include <string>

namespace kaxo::png {

namespace {

void save_png_image(script::Call& call) {
    const std::string path = call.string(1);
    PALETTE palette;
    get_palette(palette);
    const Saved saved = media::save_image_file(save_png, path.c_str(), media::target(), palette);
    if (!saved)
        script::fail("Can't save screen to PNG file '%s': %s", path.c_str(),
                     saved.message().c_str());
}

constexpr script::Function functions[] = {
    {"SavePngImage", 1, script::native<save_png_image>},
};

} // namespace

void init_png(js_State* J) {
    message(">>> %s\n", "init_png");
    script::define_functions(J, functions);
}

} // namespace kaxo::png
