// `Bitmap.prototype.RenderSVG(path)`: replaces every pixel of the bitmap with the SVG drawing,
// scaled to fit.
#include "svg_api.h"

#include "svg.h"

#include "core/log.h"
#include "media/bitmap.h"
#include "media/palette_map.h"
#include "media/transparency.h"
#include "script/define.h"

#include <allegro.h>

#include <cstdio>

namespace kaxo {

namespace {

void render_svg(script::Call& call) {
    const std::string path = call.string(1);
    auto* bmp = static_cast<BITMAP*>(call.userdata(0, media::bitmap_tag));
    svg::Rgba image;
    try {
        image = svg::render(path, bmp->w, bmp->h);
    } catch (const svg::Unreadable&) {
        script::fail("Could not open SVG image '%s'.", path.c_str());
    } catch (const svg::Failure& f) {
        script::fail("%s", f.what());
    } catch (const std::bad_alloc&) {
        // The bitmap stays as it was.
        std::fputs("Could not alloc image buffer.", stdout);
        return;
    }
    // The drawing's pixels replace the bitmap's as they stand, not blended with them.
    // Below 32 bits the alpha has no place, and the colours take the bitmap's depth.
    const media::SolidDrawing solid;
    const media::DepthColours colours(bitmap_color_depth(bmp));
    const std::uint8_t* p = image.pixels.data();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, p += 4)
            putpixel(bmp, x, y, colours(p[0], p[1], p[2], p[3]));
}

} // namespace

constexpr script::Function bitmap_methods[] = {
    {"RenderSVG", 1, script::native<render_svg>},
};

void init_nanosvg(js_State* J) {
    message(">>> %s\n", "init_nanosvg");
    script::add_methods(J, "Bitmap", bitmap_methods);
}

} // namespace kaxo
