#include "ogg_open.h"

namespace kaxo::vorbis {

Decoder open_ogg(const char* path, int* error) {
    *error = 0;
    return Decoder(stb_vorbis_open_filename(path, error, nullptr));
}

} // namespace kaxo::vorbis
