// Creative Voice (VOC) files read whole: every data block, continuation and silence in order,
// 8-bit and 16-bit, mono and stereo, handed to the media library as one finished sample.
#pragma once

#include <cstdint>
#include <span>

struct SAMPLE;

namespace kaxo::media {

// The sample of a whole VOC file, or nullptr when the bytes are no VOC file, a block is cut
// short, a block is compressed, the blocks disagree on their format or no sound is there.
SAMPLE* load_voc_bytes(std::span<const std::uint8_t> bytes);

} // namespace kaxo::media
