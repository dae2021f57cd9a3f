#include "media/sample_check.h"

#include "core/streams.h"

#include <allegro.h>

#include <cstring>

namespace kaxo::media {

bool wav_data_fits(std::span<const std::uint8_t> file) {
    constexpr std::size_t riff_header = 12, chunk_header = 8;
    if (file.size() < riff_header || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return true; // the reader refuses it before it allocates anything
    for (std::size_t at = riff_header; file.size() - at >= chunk_header;) {
        const std::uint8_t* chunk = file.data() + at;
        const std::size_t length =
            chunk[4] | chunk[5] << 8 | chunk[6] << 16 | static_cast<std::size_t>(chunk[7]) << 24;
        const std::size_t rest = file.size() - at - chunk_header;
        // The reader takes every data chunk that it meets, not only the first; and when it
        // cannot skip a chunk that runs past the end, it reads on from where it stands.
        if (length > rest) return false;
        at += chunk_header + length;
    }
    return true;
}

SAMPLE* load_checked_wav(Buffer file) {
    if (!file || !wav_data_fits(file.bytes())) return nullptr;
    PACKFILE* stream = open_memory_stream(std::move(file));
    if (!stream) return nullptr;
    SAMPLE* sample = load_wav_pf(stream);
    pack_fclose(stream);
    return sample;
}

} // namespace kaxo::media
