// Decoders of BMP, PCX, TGA and PNG files into finished pixels. They know nothing of scripts or
// screens: each reads the bytes of a whole file through a reader that fails at the first byte
// that is missing, checks every run, escape and row against the picture's bounds, and gives
// either the whole picture or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kaxo::media {

struct Picture {
    int width = 0;
    int height = 0;
    // True when the file holds an alpha channel of its own; pixels of other files are opaque.
    bool alpha = false;
    // 0xAARRGGBB, row after row from the top.
    std::vector<std::uint32_t> pixels;
};

// The largest picture that the decoders accept: larger sides or more pixels than these are
// refused before anything is allocated for them.
inline constexpr std::int64_t max_picture_side = 32767;
inline constexpr std::int64_t max_picture_pixels = std::int64_t{1} << 27;

bool plausible_picture_size(std::int64_t width, std::int64_t height);

std::optional<Picture> decode_bmp(std::span<const std::uint8_t> file);
std::optional<Picture> decode_pcx(std::span<const std::uint8_t> file);
std::optional<Picture> decode_tga(std::span<const std::uint8_t> file);
std::optional<Picture> decode_png(std::span<const std::uint8_t> file);

// One of the above by a type name ("bmp", "pcx", "tga", "png", any case); nothing for another.
std::optional<Picture> decode_picture(std::span<const std::uint8_t> file, std::string_view type);

} // namespace kaxo::media
