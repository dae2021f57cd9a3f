// BlurHash: a short text that describes a blurred image by a few cosine components, decoded
// here into pixel bytes of any size. The decoder knows nothing of bitmaps or scripts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kaxo::media {

// True when the text is at least 6 characters long and as long as its size flag says.
bool blurhash_is_valid(std::string_view hash);

// Fills `out` with height rows of width pixels of `channels` bytes (red, green, blue and, for
// 4 channels, 255); `out` must hold width x height x channels bytes. 0 on success, -1 for an
// invalid hash or a character outside the alphabet. A width of 0 or less writes nothing.
int blurhash_decode(std::string_view hash, int width, int height, int punch, int channels,
                    std::span<std::uint8_t> out);

} // namespace kaxo::media
