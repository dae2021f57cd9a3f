// An image of the type that the build names, loaded as a script loads one from a byte array or a
// ZIP entry, then drawn.
#include "harness.h"

#include "media/image_load.h"

#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    PACKFILE* stream = fuzz::memory_stream({data, size});
    if (!stream) return 0;
    if (BITMAP* bmp = image_load_pf(stream, nullptr, KAXO_FUZZ_IMAGE_TYPE)) {
        fuzz::draw(bmp);
        destroy_bitmap(bmp);
    }
    pack_fclose(stream);
    return 0;
}
