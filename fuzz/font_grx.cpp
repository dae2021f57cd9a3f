// A GRX font from a ZIP entry or a byte array, every glyph drawn.
#include "harness.h"

#include "media/font_load.h"

#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    if (FONT* font = font_load_grx_pf(fuzz::memory_stream({data, size}))) {
        fuzz::draw_every_glyph(font);
        destroy_font(font);
    }
    return 0;
}
