// A MIDI song as `Midi` loads it from a file or a ZIP entry: checked, read, and measured.
#include "harness.h"

#include "media/midi_check.h"

#include <allegro.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    kaxo::Buffer file = kaxo::Buffer::allocate(size);
    if (!file) return 0;
    std::copy(data, data + size, file.data());
    if (MIDI* song = kaxo::media::load_checked_midi(std::move(file))) {
        (void)get_midi_length(song);
        destroy_midi(song);
    }
    return 0;
}
