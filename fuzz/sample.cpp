// A sample of the type that the build names, as `Sample` loads it from a file or a ZIP entry;
// every byte of its sound is read.
#include "harness.h"

#include "media/sample_check.h"
#include "media/voc_load.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    SAMPLE* sample = nullptr;
    if (std::strcmp(KAXO_FUZZ_SAMPLE_TYPE, "wav") == 0) {
        kaxo::Buffer file = kaxo::Buffer::allocate(size);
        if (!file) return 0;
        std::copy(data, data + size, file.data());
        sample = kaxo::media::load_checked_wav(std::move(file));
    } else {
        sample = kaxo::media::load_voc_bytes({data, size});
    }
    if (!sample) return 0;
    const std::size_t bytes = static_cast<std::size_t>(sample->len) * (sample->stereo ? 2 : 1) *
                              (sample->bits == 8 ? 1 : 2);
    fuzz::touch(sample->data, bytes);
    destroy_sample(sample);
    return 0;
}
