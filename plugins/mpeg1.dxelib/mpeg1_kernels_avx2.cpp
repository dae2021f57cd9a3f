// The decoder's inner arithmetic with 256-bit vectors, for processors that have AVX2 (chosen at
// run time). The transform takes a whole row of the block per vector and the conversion 32
// pixels of a row at a time; the rest are the 128-bit forms in their VEX encoding. Each kernel
// computes exactly what its plain form computes.
#if defined(__x86_64__)

// Every header before the instruction set is chosen: nothing outside this file may be compiled
// for AVX2.
#include "mpeg1_kernels.h"
#include "mpeg1_video.h"

#include <immintrin.h>

#include <cstdint>

#pragma GCC target("avx2")

#include "mpeg1_kernels_vector.h"

using namespace mpeg1_vector;

namespace {

// The eight values at one index of the eight vectors, for each index.
inline void transpose(v8si* r) {
    const __m256i t0 = _mm256_unpacklo_epi32(__m256i(r[0]), __m256i(r[1]));
    const __m256i t1 = _mm256_unpackhi_epi32(__m256i(r[0]), __m256i(r[1]));
    const __m256i t2 = _mm256_unpacklo_epi32(__m256i(r[2]), __m256i(r[3]));
    const __m256i t3 = _mm256_unpackhi_epi32(__m256i(r[2]), __m256i(r[3]));
    const __m256i t4 = _mm256_unpacklo_epi32(__m256i(r[4]), __m256i(r[5]));
    const __m256i t5 = _mm256_unpackhi_epi32(__m256i(r[4]), __m256i(r[5]));
    const __m256i t6 = _mm256_unpacklo_epi32(__m256i(r[6]), __m256i(r[7]));
    const __m256i t7 = _mm256_unpackhi_epi32(__m256i(r[6]), __m256i(r[7]));
    // Each 128-bit half now holds four rows of columns k and k + 4.
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = v8si(_mm256_permute2x128_si256(u0, u4, 0x20));
    r[1] = v8si(_mm256_permute2x128_si256(u1, u5, 0x20));
    r[2] = v8si(_mm256_permute2x128_si256(u2, u6, 0x20));
    r[3] = v8si(_mm256_permute2x128_si256(u3, u7, 0x20));
    r[4] = v8si(_mm256_permute2x128_si256(u0, u4, 0x31));
    r[5] = v8si(_mm256_permute2x128_si256(u1, u5, 0x31));
    r[6] = v8si(_mm256_permute2x128_si256(u2, u6, 0x31));
    r[7] = v8si(_mm256_permute2x128_si256(u3, u7, 0x31));
}

template <bool Add> void idct_store_avx2(std::int32_t* block, std::uint8_t* out, int stride) {
    v8si r[8];
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i < 8; ++i) {
        auto* row = reinterpret_cast<__m256i*>(block + 8 * i);
        r[i] = v8si(_mm256_loadu_si256(row));
        _mm256_storeu_si256(row, zero);
    }
    butterfly<v8si, false>(r); // the columns, a row in each vector
    transpose(r);
    butterfly<v8si, true>(r); // the rows
    transpose(r);
    for (int i = 0; i < 8; ++i, out += stride) {
        const __m128i values = _mm_packs_epi32(_mm256_castsi256_si128(__m256i(r[i])),
                                               _mm256_extracti128_si256(__m256i(r[i]), 1));
        store8(out, Add ? add_row(out, values) : _mm_packus_epi16(values, values));
    }
}

// The colour terms of sixteen chroma samples, each twice over for its two pixels: [0] for the
// first sixteen pixels, [1] for the next, as in the 128-bit form.
struct Chroma32 {
    __m256i r_add[2], g_sub[2], b_add[2];
};

inline Chroma32 chroma_terms32(const std::uint8_t* cr, const std::uint8_t* cb) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i crp = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr))), bias);
    const __m256i cbp = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb))), bias);
    const __m256i r_add = _mm256_add_epi16(_mm256_add_epi16(crp, crp),
                                           _mm256_mulhi_epi16(crp, _mm256_set1_epi16(-26475)));
    const __m256i b_add = _mm256_add_epi16(_mm256_add_epi16(cbp, cbp),
                                           _mm256_mulhi_epi16(cbp, _mm256_set1_epi16(1129)));
    const __m256i weights = _mm256_set1_epi32((-12258 << 16) | 25674);
    const __m256i low =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cbp, crp), weights), 16);
    const __m256i high =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cbp, crp), weights), 16);
    // Packing undoes the unpacking within each half, so the samples keep their order.
    const __m256i g_sub = _mm256_add_epi16(_mm256_packs_epi32(low, high), crp);
    Chroma32 c;
    auto twice = [](__m256i term, __m256i* out) {
        // Within each half: samples 0-3 and 8-11 doubled, then 4-7 and 12-15.
        const __m256i low = _mm256_unpacklo_epi16(term, term);
        const __m256i high = _mm256_unpackhi_epi16(term, term);
        out[0] = _mm256_permute2x128_si256(low, high, 0x20);
        out[1] = _mm256_permute2x128_si256(low, high, 0x31);
    };
    twice(r_add, c.r_add);
    twice(g_sub, c.g_sub);
    twice(b_add, c.b_add);
    return c;
}

inline __m256i luma_term32(__m256i y16) {
    const __m256i d = _mm256_sub_epi16(y16, _mm256_set1_epi16(16));
    return _mm256_add_epi16(d, _mm256_mulhi_epi16(d, _mm256_set1_epi16(10773)));
}

// Thirty-two pixels of one row as R, G and B bytes, in the order of the 64-bit quarters 0-7,
// 16-23, 8-15, 24-31 that packing the two halves leaves.
struct Pixels32 {
    __m256i r, g, b;
};

inline Pixels32 pixels32(const std::uint8_t* y, const Chroma32& c) {
    const __m256i first =
        luma_term32(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y))));
    const __m256i second = luma_term32(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16))));
    return {_mm256_packus_epi16(_mm256_add_epi16(first, c.r_add[0]),
                                _mm256_add_epi16(second, c.r_add[1])),
            _mm256_packus_epi16(_mm256_sub_epi16(first, c.g_sub[0]),
                                _mm256_sub_epi16(second, c.g_sub[1])),
            _mm256_packus_epi16(_mm256_add_epi16(first, c.b_add[0]),
                                _mm256_add_epi16(second, c.b_add[1]))};
}

// Thirty-two pixels of four bytes with R, G and B at their offsets; the fourth byte of each
// pixel keeps what the buffer held.
template <int R, int G, int B> void store_four32(std::uint8_t* d, const Pixels32& p) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i at[4] = {zero, zero, zero, zero};
    at[R] = p.r;
    at[G] = p.g;
    at[B] = p.b;
    const int alpha = 6 - R - G - B;
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xFFu << (8 * alpha)));
    // The low quarters of the halves hold pixels 0-7 and 8-15, the high ones 16-23 and 24-31.
    const __m256i low01 = _mm256_unpacklo_epi8(at[0], at[1]);
    const __m256i high01 = _mm256_unpackhi_epi8(at[0], at[1]);
    const __m256i low23 = _mm256_unpacklo_epi8(at[2], at[3]);
    const __m256i high23 = _mm256_unpackhi_epi8(at[2], at[3]);
    const __m256i a = _mm256_unpacklo_epi16(low01, low23);   // 0-3 | 8-11
    const __m256i b = _mm256_unpackhi_epi16(low01, low23);   // 4-7 | 12-15
    const __m256i c = _mm256_unpacklo_epi16(high01, high23); // 16-19 | 24-27
    const __m256i e = _mm256_unpackhi_epi16(high01, high23); // 20-23 | 28-31
    const __m256i eights[4] = {
        _mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31),
        _mm256_permute2x128_si256(c, e, 0x20), _mm256_permute2x128_si256(c, e, 0x31)};
    for (int q = 0; q < 4; ++q) {
        auto* at_q = reinterpret_cast<__m256i*>(d + 32 * q);
        _mm256_storeu_si256(
            at_q, _mm256_or_si256(eights[q], _mm256_and_si256(_mm256_loadu_si256(at_q), keep)));
    }
}

template <int R, int G, int B> void store_three32(std::uint8_t* d, const Pixels32& p) {
    // Back into pixel order, then byte by byte.
    alignas(32) std::uint8_t r[32], g[32], b[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(r), _mm256_permute4x64_epi64(p.r, 0xD8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g), _mm256_permute4x64_epi64(p.g, 0xD8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(b), _mm256_permute4x64_epi64(p.b, 0xD8));
    for (int x = 0; x < 32; ++x, d += 3) {
        d[R] = r[x];
        d[G] = g[x];
        d[B] = b[x];
    }
}

// Sixteen chroma columns at a time, the rest through the 128-bit form.
template <int R, int G, int B, int Bytes>
void convert_avx2(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    const int cols = static_cast<int>(frame->width / 2);
    const int rows = static_cast<int>(frame->height / 2);
    const int whole = cols & ~15;
    const std::size_t ystride = frame->y.width, cstride = frame->cr.width;
    for (int i = 0; i < rows; ++i) {
        const std::uint8_t* y0 = frame->y.data + 2 * i * ystride;
        const std::uint8_t* cr = frame->cr.data + i * cstride;
        const std::uint8_t* cb = frame->cb.data + i * cstride;
        std::uint8_t* d0 = dest + 2 * i * stride;
        for (int j = 0; j < whole; j += 16) {
            const Chroma32 c = chroma_terms32(cr + j, cb + j);
            for (int row = 0; row < 2; ++row) {
                const Pixels32 p = pixels32(y0 + row * ystride + 2 * j, c);
                std::uint8_t* d = d0 + row * stride + 2 * j * Bytes;
                if constexpr (Bytes == 4)
                    store_four32<R, G, B>(d, p);
                else
                    store_three32<R, G, B>(d, p);
            }
        }
        if (whole < cols) convert_pair<R, G, B, Bytes>(frame, i, whole, dest, stride);
    }
}

} // namespace

extern const mpeg1_kernels mpeg1_avx2_kernels =
    MPEG1_VECTOR_KERNELS(mpeg1_arithmetic::avx2, idct_store_avx2, convert_avx2);

#endif
