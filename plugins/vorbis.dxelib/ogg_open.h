// Opening Ogg Vorbis files with a decoder whose memory is a buffer of our own: the decoder
// allocates all of its memory from the buffer, so a damaged file whose open fails cannot leave
// any of it behind.
#pragma once

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <memory>

namespace kaxo::vorbis {

struct DecoderCloser {
    void operator()(stb_vorbis* v) const noexcept { stb_vorbis_close(v); }
};

// The decoder and the memory it lives in; the decoder goes first.
struct OggDecoder {
    std::unique_ptr<char[]> memory;
    std::unique_ptr<stb_vorbis, DecoderCloser> decoder;

    explicit operator bool() const { return decoder != nullptr; }
    stb_vorbis* get() const { return decoder.get(); }
    void reset() {
        decoder.reset();
        memory.reset();
    }
};

// The file's decoder, or an empty one when the file cannot be read or is no Ogg Vorbis stream
// that fits in the memory allowed; `error` receives the decoder's error code. Throws
// std::bad_alloc when the buffer cannot be had.
OggDecoder open_ogg(const char* path, int* error);

} // namespace kaxo::vorbis
