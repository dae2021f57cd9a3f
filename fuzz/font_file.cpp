// A font file as the `Font` class loads one by its path; the first byte picks the extension, so
// that one corpus reaches GRX files, BIOS fonts and fonts drawn in pictures. Every glyph is drawn.
#include "harness.h"

#include "media/font_load.h"

#include <allegro.h>

#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* extensions[] = {"fnt", "pcx", "bmp", "tga", "dat"};
    if (size == 0) return 0;
    fuzz::start_media();
    const std::string path =
        fuzz::as_file({data + 1, size - 1}, extensions[data[0] % std::size(extensions)]);
    if (FONT* font = kaxo::media::load_font_file(path.c_str())) {
        fuzz::draw_every_glyph(font);
        destroy_font(font);
    }
    return 0;
}
