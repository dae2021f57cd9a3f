// BT.601 studio-range conversion in 16.16 fixed point, one 2 × 2 block of pixels per chroma
// sample, the chroma terms computed once per block.
#include "mpeg1_colour.h"

namespace {

constexpr int cr_to_r = 104597;          // 1.596 × 65536
constexpr int cb_to_g = 25674;           // 0.392 × 65536
constexpr int cr_to_g = 53278;           // 0.813 × 65536
constexpr int cb_to_b = 132201;          // 2.017 × 65536
constexpr int cb_to_b_offset = 16921728; // 128 × cb_to_b
constexpr int y_scale = 76309;           // 1.164 × 65536
constexpr int y_offset = 1220944;        // 16 × y_scale

inline std::uint8_t clamp_byte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// R, G and B go to these byte offsets of a pixel of `Bytes` bytes.
template <int R, int G, int B, int Bytes>
void convert(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    const int cols = static_cast<int>(frame->width / 2);
    const int rows = static_cast<int>(frame->height / 2);
    const std::size_t ystride = frame->y.width, cstride = frame->cr.width;
    for (int i = 0; i < rows; ++i) {
        const std::uint8_t* y0 = frame->y.data + 2 * i * ystride;
        const std::uint8_t* y1 = y0 + ystride;
        const std::uint8_t* cr = frame->cr.data + i * cstride;
        const std::uint8_t* cb = frame->cb.data + i * cstride;
        std::uint8_t* d0 = dest + 2 * i * stride;
        std::uint8_t* d1 = d0 + stride;
        for (int j = 0; j < cols; ++j) {
            const int crp = cr[j] - 128;
            const int r_add = (crp * cr_to_r) >> 16;
            const int g_sub = ((cb[j] - 128) * cb_to_g + crp * cr_to_g) >> 16;
            const int b_add = (cb[j] * cb_to_b - cb_to_b_offset) >> 16;
            auto put = [&](std::uint8_t* d, int luma) {
                const int y = (luma * y_scale - y_offset) >> 16;
                d[R] = clamp_byte(y + r_add);
                d[G] = clamp_byte(y - g_sub);
                d[B] = clamp_byte(y + b_add);
            };
            put(d0 + 2 * j * Bytes, y0[2 * j]);
            put(d0 + (2 * j + 1) * Bytes, y0[2 * j + 1]);
            put(d1 + 2 * j * Bytes, y1[2 * j]);
            put(d1 + (2 * j + 1) * Bytes, y1[2 * j + 1]);
        }
    }
}

} // namespace

void mpeg1_frame_to_rgb(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    convert<0, 1, 2, 3>(frame, dest, stride);
}
void mpeg1_frame_to_bgr(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    convert<2, 1, 0, 3>(frame, dest, stride);
}
void mpeg1_frame_to_rgba(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    convert<0, 1, 2, 4>(frame, dest, stride);
}
void mpeg1_frame_to_bgra(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    convert<2, 1, 0, 4>(frame, dest, stride);
}
void mpeg1_frame_to_argb(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    convert<1, 2, 3, 4>(frame, dest, stride);
}
void mpeg1_frame_to_abgr(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    convert<3, 2, 1, 4>(frame, dest, stride);
}
