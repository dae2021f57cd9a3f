/*
 * Decodes each channel into its own scratch buffer, then averages these sample by sample into the
 * caller's span.
 */
#include "ogg_mono.h"

#include <algorithm>

namespace kaxo::vorbis {

// At least one channel, so that decode() never divides by zero; pointers_ takes its size from
// channels_, which must stay declared first.
MonoDecoder::MonoDecoder(stb_vorbis* decoder)
    : decoder_(decoder),
      channels_(static_cast<std::size_t>(std::max(stb_vorbis_get_info(decoder).channels, 1))),
      pointers_(channels_.size()) {}

std::size_t MonoDecoder::decode(std::span<float> out) {
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        // Buffers only grow, and growing may move them, so the pointers are taken anew each call.
        if (channels_[c].size() < out.size()) channels_[c].resize(out.size());
        pointers_[c] = channels_[c].data();
    }
    const int got = stb_vorbis_get_samples_float(decoder_, static_cast<int>(channels_.size()),
                                                 pointers_.data(), static_cast<int>(out.size()));
    const auto count = static_cast<std::size_t>(std::max(got, 0));
    // For stereo the share is 0.5: samples 0.8 and 0.4 give 0.6.
    const float share = 1.0f / static_cast<float>(channels_.size());
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0;
        for (const std::vector<float>& channel : channels_)
            sum += channel[i];
        out[i] = sum * share;
    }
    return count;
}

} // namespace kaxo::vorbis
