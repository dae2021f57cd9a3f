/*
 * Turns a BlurHash text into pixel bytes by summing cosine waves in linear light and converting
 * each sum back to sRGB. The first character gives the component grid, the second the strength of
 * the waves, the next four the average colour, and each later pair one wave. The length is checked
 * first and the components are decoded before any pixel is written, so a hash that fails leaves
 * the output untouched.
 */
#include "media/blurhash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace kaxo::media {

namespace {

constexpr std::string_view alphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";
constexpr int base = 83;
constexpr int max_components = 9;
constexpr int header_length = 6;
constexpr int ac_levels = 19;
constexpr float ac_scale = 166.0f;

int digit(char c) {
    const std::size_t at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The base-83 number of `hash[from, to)`; nothing for a character outside the alphabet.
std::optional<int> decode83(std::string_view hash, std::size_t from, std::size_t to) {
    int value = 0;
    for (std::size_t i = from; i < to; ++i) {
        const int d = digit(hash[i]);
        if (d < 0) return std::nullopt;
        value = value * base + d;
    }
    return value;
}

float srgb_to_linear(int value) {
    const float x = static_cast<float>(value) / 255.0f;
    // Bytes 0 to 10 take the straight part of the curve: 10 / 255 is 0.0392, 11 / 255 is 0.0431.
    if (x <= 0.04045f) return x / 12.92f;
    return std::pow((x + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t linear_to_srgb(float value) {
    // Waves can push a sum outside 0..1, so it is cut to that range; adding 0.5 below rounds to
    // the nearest byte.
    const float v = std::clamp(value, 0.0f, 1.0f);
    int byte;
    if (v <= 0.0031308f) {
        byte = static_cast<int>(v * 12.92f * 255.0f + 0.5f);
    } else {
        byte = static_cast<int>((1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f) * 255.0f + 0.5f);
    }
    return static_cast<std::uint8_t>(std::clamp(byte, 0, 255));
}

// Squares the size but keeps the sign: -0.5 gives -0.25.
float signed_square(float t) {
    return std::copysign(t * t, t);
}

struct Sizes {
    int x, y;
};

// The remainder gives the columns and the quotient the rows: 'L' is digit 21, so 21 % 9 + 1 = 4
// across and 21 / 9 + 1 = 3 down.
std::optional<Sizes> sizes_of(std::string_view hash) {
    if (hash.empty()) return std::nullopt;
    const int flag = digit(hash[0]);
    if (flag < 0) return std::nullopt;
    return Sizes{flag % max_components + 1, flag / max_components + 1};
}

} // namespace

bool blurhash_is_valid(std::string_view hash) {
    if (hash.size() < header_length) return false;
    const std::optional<Sizes> sizes = sizes_of(hash);
    // The first component ends at character 6 and each further one takes two: a 4 by 3 grid needs
    // 4 + 2 x 12 = 28. An unreadable flag expects 4, which the minimum length has already ruled
    // out.
    const std::size_t expected = sizes ? 4 + 2 * static_cast<std::size_t>(sizes->x * sizes->y) : 4;
    return hash.size() == expected;
}

int blurhash_decode(std::string_view hash, int width, int height, int punch, int channels,
                    std::span<std::uint8_t> out) {
    if (!blurhash_is_valid(hash)) return -1;
    const Sizes sizes = *sizes_of(hash);
    const int quantised_max = digit(hash[1]);
    const float max_value =
        static_cast<float>(quantised_max + 1) / ac_scale * static_cast<float>(std::max(punch, 1));

    const int count = sizes.x * sizes.y;
    std::vector<std::array<float, 3>> colours(static_cast<std::size_t>(count));
    const std::optional<int> dc = decode83(hash, 2, 6);
    if (!dc) return -1;
    colours[0] = {srgb_to_linear(*dc >> 16), srgb_to_linear((*dc >> 8) & 255),
                  srgb_to_linear(*dc & 255)};
    for (int k = 1; k < count; ++k) {
        const auto at = static_cast<std::size_t>(4 + 2 * k);
        const std::optional<int> v = decode83(hash, at, at + 2);
        if (!v) return -1;
        // Three base-19 digits, red first. 3429 splits into 9, 9, 9, and 9 is the zero point, so
        // such a component adds nothing.
        const int q[3] = {*v / (ac_levels * ac_levels), (*v / ac_levels) % ac_levels,
                          *v % ac_levels};
        for (int c = 0; c < 3; ++c) {
            const float t = static_cast<float>(q[c] - 9) / 9.0f;
            colours[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] =
                signed_square(t) * max_value;
        }
    }
    if (width <= 0 || height <= 0) return 0;
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                               static_cast<std::size_t>(channels);
    if (out.size() < needed || (channels != 3 && channels != 4)) return -1;

    std::size_t o = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (int j = 0; j < sizes.y; ++j) {
                for (int i = 0; i < sizes.x; ++i) {
                    // The product is a double from its first factor, so x * i / width is no
                    // integer division. For i = j = 0 both cosines are 1, which spreads colours[0]
                    // evenly.
                    const float basis =
                        static_cast<float>(std::cos(std::numbers::pi * x * i / width) *
                                           std::cos(std::numbers::pi * y * j / height));
                    const auto& colour = colours[static_cast<std::size_t>(i + j * sizes.x)];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += basis * colour[static_cast<std::size_t>(c)];
                }
            }
            for (int c = 0; c < 3; ++c)
                out[o++] = linear_to_srgb(sum[c]);
            if (channels == 4) out[o++] = 255;
        }
    }
    return 0;
}

} // namespace kaxo::media
