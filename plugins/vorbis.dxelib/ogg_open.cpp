#include "ogg_open.h"

namespace kaxo::vorbis {

namespace {

// The decoder's setup data and work space grow with the file's codebooks and block sizes; the
// first size holds what encoders write, and a file that asks for more is tried again with
// doubled memory up to the last.
constexpr int first_memory = 256 * 1024;
constexpr int most_memory = 32 * 1024 * 1024;

} // namespace

OggDecoder open_ogg(const char* path, int* error) {
    OggDecoder ogg;
    for (int size = first_memory; size <= most_memory; size *= 2) {
        ogg.memory = std::make_unique<char[]>(static_cast<std::size_t>(size));
        const stb_vorbis_alloc memory{ogg.memory.get(), size};
        *error = 0;
        ogg.decoder.reset(stb_vorbis_open_filename(path, error, &memory));
        if (ogg.decoder || *error != VORBIS_outofmem) break;
    }
    if (!ogg.decoder) ogg.memory.reset();
    return ogg;
}

} // namespace kaxo::vorbis
