// The thirteen blenders that mix a source colour into a destination pixel, and the blend mode
// that selects one of them. Every blender takes its mix factor from the source colour's own
// alpha byte; a source alpha of 254 or 255 counts as opaque. The channel operations are plain
// constexpr functions, so that tests and the fast drawing paths use the very same arithmetic
// as the blender that the media library calls.
#pragma once

#include <cstdint>

namespace kaxo::media {

inline constexpr int blend_solid = 0;
inline constexpr int first_blend_mode = 1;
inline constexpr int last_blend_mode = 13;
inline constexpr int alpha_blend_mode = 1;

// Above this a source colour is opaque: its alpha is 254 or 255.
inline constexpr std::uint32_t opaque_threshold = 0xFDFFFFFF;
inline constexpr std::uint32_t alpha_mask = 0xFF000000;

constexpr bool is_blend_mode(int mode) {
    return mode >= first_blend_mode && mode <= last_blend_mode;
}

constexpr bool is_opaque(std::uint32_t colour) {
    return colour > opaque_threshold;
}

namespace channel {

// Each operation works on one channel, s from the source and d from the destination (0..255);
// `clamp` runs after mixing.
struct Add {
    static constexpr int op(int s, int d) { return s + d; }
    static constexpr int clamp(int v) { return v > 255 ? 255 : v; }
};
struct Darken {
    static constexpr int op(int s, int d) { return s < d ? s : d; }
    static constexpr int clamp(int v) { return v; }
};
struct Lighten {
    static constexpr int op(int s, int d) { return s > d ? s : d; }
    static constexpr int clamp(int v) { return v; }
};
struct Difference {
    static constexpr int op(int s, int d) { return s > d ? s - d : d - s; }
    static constexpr int clamp(int v) { return v; }
};
struct Exclusion {
    static constexpr int op(int s, int d) { return s + d - (s * d) / 128; }
    static constexpr int clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
};
struct Multiply {
    static constexpr int op(int s, int d) { return (s * d) >> 8; }
    static constexpr int clamp(int v) { return v; }
};
struct Screen {
    static constexpr int op(int s, int d) { return 255 - (((255 - s) * (255 - d)) >> 8); }
    static constexpr int clamp(int v) { return v; }
};
struct Overlay {
    static constexpr int op(int s, int d) {
        return d >= 128 ? 255 - ((255 - s) * (255 - d)) / 128 : (s * d) >> 7;
    }
    static constexpr int clamp(int v) { return v; }
};
struct HardLight {
    static constexpr int op(int s, int d) {
        return s >= 128 ? 255 - ((255 - s) * (255 - d)) / 128 : (s * d) >> 7;
    }
    static constexpr int clamp(int v) { return v; }
};
struct Dodge {
    static constexpr int op(int s, int d) {
        if (s >= 254) return s;
        const int v = (d * 256) / (255 - s);
        return v < 255 ? v : 255;
    }
    static constexpr int clamp(int v) { return v; }
};
struct Burn {
    static constexpr int op(int s, int d) {
        if (s == 0) return 0;
        const int v = 255 - ((255 - d) * 256) / s;
        return v > 0 ? v : 0;
    }
    static constexpr int clamp(int v) { return v; }
};
struct LinearBurn {
    static constexpr int op(int s, int d) { return s + d - 255; }
    static constexpr int clamp(int v) { return v < 0 ? 0 : v; }
};

} // namespace channel

// Mode 1: the source's alpha mixes it over the destination, each channel d + ((s - d) x a >> 8)
// with the shift floored; an opaque source is kept as it is, its own alpha byte included.
// That is (d x (256 - a) + s x a) >> 8, which is never negative and fits in 16 bits, so red and
// blue are mixed together in one 32-bit product.
constexpr std::uint32_t blend_alpha_unless_opaque(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    const std::uint32_t keep = 256 - a;
    const std::uint32_t red_blue = ((dst & 0xFF00FF) * keep + (src & 0xFF00FF) * a) >> 8;
    const std::uint32_t green = ((dst & 0xFF00) * keep + (src & 0xFF00) * a) >> 8;
    return alpha_mask | (red_blue & 0xFF00FF) | (green & 0xFF00);
}

// The same mix from d x 256 + (s - d) x a, which also lies in 0 .. 65280 for each channel: the
// negative differences borrow across the 16-bit halves and carry back exactly. Two products in
// place of four, which pays where the compiler blends several pixels at once.
constexpr std::uint32_t blend_alpha_unless_opaque_wrapping(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    const std::uint32_t d_rb = dst & 0xFF00FF, d_g = dst & 0xFF00;
    const std::uint32_t red_blue = ((src & 0xFF00FF) - d_rb) * a + (d_rb << 8);
    const std::uint32_t green = ((src & 0xFF00) - d_g) * a + (d_g << 8);
    return alpha_mask | ((red_blue >> 8) & 0xFF00FF) | ((green >> 8) & 0xFF00);
}

constexpr std::uint32_t blend_alpha(std::uint32_t src, std::uint32_t dst) {
    return is_opaque(src) ? src : blend_alpha_unless_opaque(src, dst);
}

// The same by its definition, channel by channel, for the tests to hold the two together.
constexpr std::uint32_t blend_alpha_by_channel(std::uint32_t src, std::uint32_t dst) {
    if (is_opaque(src)) return src;
    const int a = static_cast<int>(src >> 24);
    std::uint32_t out = alpha_mask;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int s = static_cast<int>((src >> shift) & 0xFF);
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        const int v = d + (((s - d) * a) >> 8);
        out |= static_cast<std::uint32_t>(v & 0xFF) << shift;
    }
    return out;
}

// Modes 2 to 13: the channel operation, mixed by the source's alpha unless it is opaque.
template <class Op> constexpr std::uint32_t blend_with(std::uint32_t src, std::uint32_t dst) {
    const bool opaque = is_opaque(src);
    const int a = static_cast<int>(src >> 24);
    std::uint32_t out = alpha_mask;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int s = static_cast<int>((src >> shift) & 0xFF);
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        int v = Op::op(s, d);
        if (!opaque) v = (a * v + (255 - a) * d) >> 8;
        v = Op::clamp(v);
        out |= static_cast<std::uint32_t>(v & 0xFF) << shift;
    }
    return out;
}

// Calls `body` with the blend function of `mode` (1..13) as a template argument, so that a
// row loop is compiled once for each blender with the blender inlined.
struct AlphaBlend {
    static constexpr std::uint32_t apply(std::uint32_t s, std::uint32_t d) {
        return blend_alpha(s, d);
    }
};
template <class Op> struct OpBlend {
    static constexpr std::uint32_t apply(std::uint32_t s, std::uint32_t d) {
        return blend_with<Op>(s, d);
    }
};

template <class Body> constexpr decltype(auto) with_blender(int mode, Body&& body) {
    using namespace channel;
    switch (mode) {
    case 2: return body(OpBlend<Add>{});
    case 3: return body(OpBlend<Darken>{});
    case 4: return body(OpBlend<Lighten>{});
    case 5: return body(OpBlend<Difference>{});
    case 6: return body(OpBlend<Exclusion>{});
    case 7: return body(OpBlend<Multiply>{});
    case 8: return body(OpBlend<Screen>{});
    case 9: return body(OpBlend<Overlay>{});
    case 10: return body(OpBlend<HardLight>{});
    case 11: return body(OpBlend<Dodge>{});
    case 12: return body(OpBlend<Burn>{});
    case 13: return body(OpBlend<LinearBurn>{});
    default: return body(AlphaBlend{});
    }
}

// One pixel through the blender of `mode` (1..13); other modes give the source.
constexpr std::uint32_t blend_pixel(int mode, std::uint32_t src, std::uint32_t dst) {
    if (!is_blend_mode(mode)) return src;
    return with_blender(mode, [&](auto blender) { return decltype(blender)::apply(src, dst); });
}

} // namespace kaxo::media
