// The one channel that the `Ogg` class plays: every channel of the file mixed as their average,
// as ffmpeg's `-ac 1` mixes stereo, so that a stereo file plays as loud as the same sound in
// mono and never clips. (The decoder's own coercion to one channel adds the channels.)
#pragma once

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstddef>
#include <span>
#include <vector>

namespace kaxo::vorbis {

class MonoDecoder {
  public:
    // Over an open decoder, which stays the caller's.
    explicit MonoDecoder(stb_vorbis* decoder);
    // Decodes up to out.size() samples into `out` (nominally -1 to 1); the count decoded, 0 at
    // the end of the stream.
    std::size_t decode(std::span<float> out);

  private:
    stb_vorbis* decoder_;
    std::vector<std::vector<float>> channels_;
    std::vector<float*> pointers_;
};

} // namespace kaxo::vorbis
