// The plain forms of the decoder's inner arithmetic, the tables of kernels and the choice among
// them. The plain forms are the reference: each vector form must give their bits.
#include "mpeg1_kernels.h"
#include "mpeg1_video.h"

#include <cstring>
#include <initializer_list>

namespace {

// Takes an int because the sums passed in can lie outside 0..255; a plain cast would wrap 256 to 0
// instead of holding it at 255.
inline std::uint8_t clamp_sample(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The transform works in place, so `block` holds samples afterwards. It is zeroed only once they
// have been written out, leaving no remains for the next block.
template <bool Add> void idct_store(std::int32_t* block, std::uint8_t* out, int stride) {
    mpeg1_video_idct(block);
    const std::int32_t* in = block;
    for (int y = 0; y < 8; ++y, out += stride, in += 8)
        for (int x = 0; x < 8; ++x)
            out[x] = clamp_sample(Add ? out[x] + in[x] : in[x]);
    std::memset(block, 0, 64 * sizeof *block);
}

// With Add, `value` may be negative and darkens the prediction; each sum is clamped separately.
template <bool Add> void flat_store(int value, std::uint8_t* out, int stride) {
    for (int y = 0; y < 8; ++y, out += stride)
        for (int x = 0; x < 8; ++x)
            out[x] = clamp_sample(Add ? out[x] + value : value);
}

// Half flags: bit 0 horizontal, bit 1 vertical.
template <int N, bool Average, int Half>
void predict(const std::uint8_t* s, std::uint8_t* t, int w) {
    for (int y = 0; y < N; ++y, s += w, t += w)
        for (int x = 0; x < N; ++x) {
            // Half-sample cases also read column N, row N or both, so the source needs that extra
            // edge beyond the N × N block.
            const std::uint8_t* p = s + x;
            int v;
            if constexpr (Half == 0)
                v = p[0];
            else if constexpr (Half == 1)
                v = (p[0] + p[1] + 1) >> 1;
            else if constexpr (Half == 2)
                v = (p[0] + p[w] + 1) >> 1;
            else
                v = (p[0] + p[1] + p[w] + p[w + 1] + 2) >> 2;
            // Halves round up: a target of 10 averaged with 13 gives (10 + 13 + 1) >> 1 = 12.
            t[x] = static_cast<std::uint8_t>(Average ? (t[x] + v + 1) >> 1 : v);
        }
}

constexpr int cr_to_r = 104597;          // 1.596 × 65536
constexpr int cb_to_g = 25674;           // 0.392 × 65536
constexpr int cr_to_g = 53278;           // 0.813 × 65536
constexpr int cb_to_b = 132201;          // 2.017 × 65536
constexpr int cb_to_b_offset = 16921728; // 128 × cb_to_b
constexpr int y_scale = 76309;           // 1.164 × 65536
constexpr int y_offset = 1220944;        // 16 × y_scale

// R, G and B go to these byte offsets of a pixel of `Bytes` bytes.
template <int R, int G, int B, int Bytes>
void convert(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    // Each step covers two columns and two rows, so an odd last column or row is left unwritten.
    const int cols = static_cast<int>(frame->width / 2);
    const int rows = static_cast<int>(frame->height / 2);
    // Rows advance by the planes' own widths, which are kept apart from the picture's. Cb is
    // stepped with Cr's width, so both chroma planes must share one.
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
            // Both products are summed before the single shift. With Cr and Cb at 129, 78952 >> 16
            // gives 1, whereas shifting each product separately would give 0 + 0.
            const int g_sub = ((cb[j] - 128) * cb_to_g + crp * cr_to_g) >> 16;
            const int b_add = (cb[j] * cb_to_b - cb_to_b_offset) >> 16;
            auto put = [&](std::uint8_t* d, int luma) {
                // Luma 16 gives 0 and 235 gives 254, as the shift rounds down. Luma 0 gives -19,
                // so the clamp must wait until chroma is added.
                const int y = (luma * y_scale - y_offset) >> 16;
                d[R] = clamp_sample(y + r_add);
                d[G] = clamp_sample(y - g_sub);
                d[B] = clamp_sample(y + b_add);
            };
            put(d0 + 2 * j * Bytes, y0[2 * j]);
            put(d0 + (2 * j + 1) * Bytes, y0[2 * j + 1]);
            put(d1 + 2 * j * Bytes, y1[2 * j]);
            put(d1 + (2 * j + 1) * Bytes, y1[2 * j + 1]);
        }
    }
}

} // namespace

// A const object at namespace scope is local to its file by default; `extern` lets other files
// link to this table.
extern const mpeg1_kernels mpeg1_plain_kernels = {
    mpeg1_arithmetic::plain, idct_store<false>, idct_store<true>,
    flat_store<false>,       flat_store<true>,  MPEG1_PREDICT_AND_CONVERT(convert),
};

#if defined(__x86_64__)
extern const mpeg1_kernels mpeg1_sse2_kernels;
extern const mpeg1_kernels mpeg1_avx2_kernels;
#endif

namespace {

// Null means that the form cannot run here; on other processors the vector forms reach the default
// case.
const mpeg1_kernels* kernels_of(mpeg1_arithmetic arithmetic) {
    switch (arithmetic) {
    case mpeg1_arithmetic::plain: return &mpeg1_plain_kernels;
#if defined(__x86_64__)
    case mpeg1_arithmetic::sse2: return &mpeg1_sse2_kernels;
    case mpeg1_arithmetic::avx2:
        // This also runs during static initialisation, so the processor data is set up before
        // being queried.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &mpeg1_avx2_kernels : nullptr;
#endif
    default: return nullptr;
    }
}

} // namespace

bool mpeg1_arithmetic_supported(mpeg1_arithmetic arithmetic) {
    return kernels_of(arithmetic) != nullptr;
}

mpeg1_arithmetic mpeg1_best_arithmetic() {
    // Ordered fastest first, since the first supported form is returned.
    for (const mpeg1_arithmetic a : {mpeg1_arithmetic::avx2, mpeg1_arithmetic::sse2})
        if (mpeg1_arithmetic_supported(a)) return a;
    return mpeg1_arithmetic::plain;
}

// Filled by a call at program start and null until then, so other static initialisers must not
// rely on it.
const mpeg1_kernels* mpeg1_active_kernels = kernels_of(mpeg1_best_arithmetic());

bool mpeg1_use_arithmetic(mpeg1_arithmetic arithmetic) {
    const mpeg1_kernels* kernels = kernels_of(arithmetic);
    if (!kernels) return false;
    // A plain, unsynchronised write: switch only while no other thread is decoding or converting.
    mpeg1_active_kernels = kernels;
    return true;
}
