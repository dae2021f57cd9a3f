// The decoder's inner arithmetic with 256-bit vectors, for processors that have AVX2 (chosen at
// run time). The transform takes a whole row of the block per vector; the rest are the 128-bit
// forms in their VEX encoding. Each kernel computes exactly what its plain form computes.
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

} // namespace

extern const mpeg1_kernels mpeg1_avx2_kernels =
    vector_kernels(mpeg1_arithmetic::avx2, idct_store_avx2<false>, idct_store_avx2<true>);

#endif
