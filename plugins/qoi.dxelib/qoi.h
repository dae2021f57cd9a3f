// The QOI image format (version 1.0): a lossless encoder and a decoder of whole images in
// memory, with the image loader and saver that connect it to bitmaps. The codec knows nothing
// of scripts.
#pragma once

#include "core/save.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct BITMAP;
struct PACKFILE;

namespace kaxo::qoi {

inline constexpr std::uint8_t srgb = 0;
inline constexpr std::uint8_t linear = 1;

struct Desc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t channels = 0; // 3 = RGB, 4 = RGBA
    std::uint8_t colorspace = srgb;
};

// Images must stay below this many pixels.
inline constexpr std::uint32_t pixel_limit = 400'000'000;

void put_u32be(std::span<std::uint8_t> bytes, std::size_t& at, std::uint32_t value);

// The QOI stream of `pixels` (rows of RGB or RGBA bytes, top row first); empty when the
// description or the pixel count is refused.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> pixels, const Desc& desc);

// The pixels of a QOI stream with `channels` bytes each (0: as stored, 3 or 4); empty when the
// stream is refused, also when it lacks its end marker (a file cut short). Pixels that the
// chunks do not reach repeat the last one; those of a stream of 3 channels are opaque. `desc`
// receives the stored description.
std::vector<std::uint8_t> decode(std::span<const std::uint8_t> data, Desc& desc, int channels);

// Reads and checks the header of a whole stream (its end marker included), also that the
// stream is long enough to code the pixels it names.
bool read_header(std::span<const std::uint8_t> data, Desc& desc);

// 32-bit pixels to decode into, top row first with no gap between rows, each pixel packed at
// the given shifts.
struct PackedPixels {
    int red_shift, green_shift, blue_shift, alpha_shift;
    std::span<std::uint32_t> pixels;
};

// Decodes straight into `pixels`, which must hold as many as `read_header` gives (opaque for a
// stream of 3 channels); false when the stream is refused.
bool decode_packed(std::span<const std::uint8_t> data, const PackedPixels& pixels);

// Writes the stream of `pixels` to `path`: the bytes written, 0 when any of it failed.
std::size_t write_file(const char* path, std::span<const std::uint8_t> pixels, const Desc& desc);

// Bitmaps: a 32-bit bitmap from the rest of a stream (nullptr for a damaged image), and a
// bitmap of any depth saved in its true colours.
BITMAP* load_pf(PACKFILE* stream);
BITMAP* load_bytes(std::span<const std::uint8_t> bytes);
Saved save_bitmap(BITMAP* bmp, const char* path);

} // namespace kaxo::qoi
