// A FLI or FLC file opened as `FlicOpen` opens it, each frame decoded as `FlicPlay` decodes it,
// looping once, and drawn.
#include "harness.h"

#include "media/flic_check.h"

#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    const std::string path = fuzz::as_file({data, size}, "flc");
    if (kaxo::media::open_checked_fli(path.c_str()) != FLI_OK) return 0;
    constexpr int most_frames = 200;
    for (int frame = 0; frame < most_frames; ++frame) {
        if (next_fli_frame(frame < most_frames / 2) != FLI_OK || !fli_bitmap) break;
        fuzz::draw(fli_bitmap);
    }
    close_fli();
    return 0;
}
