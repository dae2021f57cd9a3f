// The vector forms of the inner arithmetic in 128-bit vectors, and the transform's butterfly
// written once over the compiler's vector types, so that each lane computes what the plain
// butterfly computes on one column or row. Included by each vector form's source after it has
// chosen its instruction set (the standard headers before that); everything here has internal
// linkage, so that each form gets its own copy.
#pragma once

#include "mpeg1_kernels.h"
#include "mpeg1_video.h"

#include <emmintrin.h>

#include <cstdint>

// The reference form, which the vector forms fall back on for the odd few pixels at a row's end.
extern const mpeg1_kernels mpeg1_plain_kernels;

namespace mpeg1_vector {
namespace {

using v4si = std::int32_t __attribute__((vector_size(16)));
using v8si = std::int32_t __attribute__((vector_size(32)));

// The constants of the butterfly as shifts and adds. No product here leaves 32 bits: a
// coefficient is at most 2048 × 62 and the DC at most 2^24, so that the largest intermediate
// value of both passes stays below 2^30.
template <class V> inline V times_473(V x) { // 2cos(π/8) in units of 1/256
    return (x << 9) - (x << 5) - (x << 3) + x;
}
template <class V> inline V times_196(V x) { // 2sin(π/8)
    return (x << 7) + (x << 6) + (x << 2);
}
template <class V> inline V times_362(V x) { // √2
    return (x << 8) + (x << 6) + (x << 5) + (x << 3) + (x << 1);
}

// One butterfly in each lane over eight vectors, in place; the row pass rounds by 8 bits.
template <class V, bool Round> inline void butterfly(V* s) {
    const V b1 = s[4], b3 = s[2] + s[6], b4 = s[5] - s[3], t1 = s[1] + s[7], t2 = s[3] + s[5];
    const V b6 = s[1] - s[7], b7 = t1 + t2;
    const V x4 = ((times_473(b6) - times_196(b4) + 128) >> 8) - b7;
    const V x0 = x4 - ((times_362(t1 - t2) + 128) >> 8);
    const V x1 = s[0] - b1, x2 = ((times_362(s[2] - s[6]) + 128) >> 8) - b3, x3 = s[0] + b1;
    const V y3 = x1 + x2, y4 = x3 + b3, y5 = x1 - x2, y6 = x3 - b3;
    const V y7 = -x0 - ((times_473(b4) + times_196(b6) + 128) >> 8);
    const V o[8] = {b7 + y4, x4 + y3, y5 - x0, y6 - y7, y6 + y7, x0 + y5, y3 - x4, y4 - b7};
    for (int i = 0; i < 8; ++i)
        s[i] = Round ? (o[i] + 128) >> 8 : o[i];
}

// The index of a layout in the kernels' conversion table.
template <int R, int G, int B, int Bytes> constexpr int layout_index() {
    if (Bytes == 3) return R == 0 ? 0 : 1;
    if (R == 0) return 2;
    if (B == 0) return 3;
    return R == 1 ? 4 : 5;
}

// Rows 0 to 7 of a block, each as its left and right four columns.
struct Block4 {
    v4si left[8], right[8];
};

inline v4si load4(const std::int32_t* p) {
    return reinterpret_cast<v4si>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The four values of a, b, c and d at one index, for each index.
inline void transpose4(v4si& a, v4si& b, v4si& c, v4si& d) {
    const __m128i t0 = _mm_unpacklo_epi32(__m128i(a), __m128i(b));
    const __m128i t1 = _mm_unpacklo_epi32(__m128i(c), __m128i(d));
    const __m128i t2 = _mm_unpackhi_epi32(__m128i(a), __m128i(b));
    const __m128i t3 = _mm_unpackhi_epi32(__m128i(c), __m128i(d));
    a = v4si(_mm_unpacklo_epi64(t0, t1));
    b = v4si(_mm_unpackhi_epi64(t0, t1));
    c = v4si(_mm_unpacklo_epi64(t2, t3));
    d = v4si(_mm_unpackhi_epi64(t2, t3));
}

// The 8 × 8 matrix of rows (left | right) turned into its columns, in the same form.
inline void transpose8(Block4& m) {
    transpose4(m.left[0], m.left[1], m.left[2], m.left[3]);
    transpose4(m.right[0], m.right[1], m.right[2], m.right[3]);
    transpose4(m.left[4], m.left[5], m.left[6], m.left[7]);
    transpose4(m.right[4], m.right[5], m.right[6], m.right[7]);
    // Tiles: top right <-> bottom left.
    for (int i = 0; i < 4; ++i) {
        const v4si top_right = m.right[i];
        m.right[i] = m.left[4 + i];
        m.left[4 + i] = top_right;
    }
}

// The transform of the block into rows of 16-bit results (saturated, which leaves every sum
// with a sample of 0..255 clamped as the plain form clamps it); the block is cleared.
inline void transform(std::int32_t* block, __m128i rows[8]) {
    Block4 m;
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < 8; ++r) {
        m.left[r] = load4(block + 8 * r);
        m.right[r] = load4(block + 8 * r + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r + 4), zero);
    }
    // Columns: each row vector holds four columns side by side.
    butterfly<v4si, false>(m.left);
    butterfly<v4si, false>(m.right);
    // Rows: turned into columns, left[k] holds column k of rows 0 to 3, right[k] of rows 4 to 7.
    transpose8(m);
    butterfly<v4si, true>(m.left);
    butterfly<v4si, true>(m.right);
    transpose8(m);
    for (int r = 0; r < 8; ++r)
        rows[r] = _mm_packs_epi32(__m128i(m.left[r]), __m128i(m.right[r]));
}

inline __m128i load8(const std::uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void store8(std::uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Sixteen-bit values of a row added to eight samples, clamped to 0..255.
inline __m128i add_row(const std::uint8_t* p, __m128i values) {
    const __m128i samples = _mm_unpacklo_epi8(load8(p), _mm_setzero_si128());
    return _mm_packus_epi16(_mm_adds_epi16(samples, values), _mm_setzero_si128());
}

template <bool Add> void idct_store(std::int32_t* block, std::uint8_t* out, int stride) {
    __m128i rows[8];
    transform(block, rows);
    for (int r = 0; r < 8; ++r, out += stride)
        store8(out, Add ? add_row(out, rows[r]) : _mm_packus_epi16(rows[r], rows[r]));
}

template <bool Add> void flat_store(int value, std::uint8_t* out, int stride) {
    // Saturating the value to 16 bits leaves each clamped sum as it was.
    const int v = value < -32768 ? -32768 : value > 32767 ? 32767 : value;
    const __m128i values = _mm_set1_epi16(static_cast<short>(v));
    const __m128i put = _mm_packus_epi16(values, values);
    for (int r = 0; r < 8; ++r, out += stride)
        store8(out, Add ? add_row(out, values) : put);
}

// Half flags: bit 0 horizontal, bit 1 vertical.
template <int N, bool Average, int Half>
void predict(const std::uint8_t* s, std::uint8_t* t, int w) {
    auto load = [](const std::uint8_t* p) { return N == 16 ? load16(p) : load8(p); };
    auto put = [&](std::uint8_t* p, __m128i v) {
        if (Average) v = _mm_avg_epu8(v, load(p));
        if (N == 16)
            store16(p, v);
        else
            store8(p, v);
    };
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Half == 0) {
        for (int y = 0; y < N; ++y, s += w, t += w)
            put(t, load(s));
    } else if constexpr (Half == 1) {
        for (int y = 0; y < N; ++y, s += w, t += w)
            put(t, _mm_avg_epu8(load(s), load(s + 1)));
    } else if constexpr (Half == 2) {
        __m128i above = load(s);
        for (int y = 0; y < N; ++y, s += w, t += w) {
            const __m128i below = load(s + w);
            put(t, _mm_avg_epu8(above, below));
            above = below;
        }
    } else {
        // (a + b + c + d + 2) >> 2 in 16 bits, each row's pair sums used twice.
        auto sums = [&](const std::uint8_t* p, __m128i& low, __m128i& high) {
            const __m128i a = load(p), b = load(p + 1);
            low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
            high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        };
        const __m128i two = _mm_set1_epi16(2);
        __m128i low, high;
        sums(s, low, high);
        for (int y = 0; y < N; ++y, s += w, t += w) {
            __m128i next_low, next_high;
            sums(s + w, next_low, next_high);
            const __m128i l = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, next_low), two), 2);
            const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, next_high), two), 2);
            put(t, _mm_packus_epi16(l, h));
            low = next_low;
            high = next_high;
        }
    }
}

// The colour terms of eight chroma samples, and the luma terms of sixteen samples, in 16-bit
// lanes: the plain form's 16.16 products split into whole and fractional parts, so that each
// floor comes out the same.
struct Chroma {
    __m128i r_add, g_sub, b_add; // one per chroma sample
};

inline Chroma chroma_terms(const std::uint8_t* cr, const std::uint8_t* cb) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i crp = _mm_sub_epi16(_mm_unpacklo_epi8(load8(cr), zero), bias);
    const __m128i cbp = _mm_sub_epi16(_mm_unpacklo_epi8(load8(cb), zero), bias);
    Chroma c;
    // 104597 = 2 × 65536 − 26475; 132201 = 2 × 65536 + 1129.
    c.r_add = _mm_add_epi16(_mm_add_epi16(crp, crp), _mm_mulhi_epi16(crp, _mm_set1_epi16(-26475)));
    c.b_add = _mm_add_epi16(_mm_add_epi16(cbp, cbp), _mm_mulhi_epi16(cbp, _mm_set1_epi16(1129)));
    // cb' × 25674 + cr' × 53278 = cr' × 65536 + (cb' × 25674 − cr' × 12258).
    const __m128i weights = _mm_set1_epi32((-12258 << 16) | 25674);
    const __m128i low = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(cbp, crp), weights), 16);
    const __m128i high = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(cbp, crp), weights), 16);
    c.g_sub = _mm_add_epi16(_mm_packs_epi32(low, high), crp);
    return c;
}

// (Y − 16) × 76309 >> 16 = d + (d × 10773 >> 16), with d = Y − 16.
inline __m128i luma_term(__m128i y16) {
    const __m128i d = _mm_sub_epi16(y16, _mm_set1_epi16(16));
    return _mm_add_epi16(d, _mm_mulhi_epi16(d, _mm_set1_epi16(10773)));
}

// Sixteen pixels of one row as R, G and B bytes.
struct Pixels {
    __m128i r, g, b;
};

inline Pixels pixels(const std::uint8_t* y, const Chroma& c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i samples = load16(y);
    const __m128i y_low = luma_term(_mm_unpacklo_epi8(samples, zero));
    const __m128i y_high = luma_term(_mm_unpackhi_epi8(samples, zero));
    auto both = [&](__m128i term, bool subtract) {
        const __m128i low = _mm_unpacklo_epi16(term, term), high = _mm_unpackhi_epi16(term, term);
        return subtract ? _mm_packus_epi16(_mm_sub_epi16(y_low, low), _mm_sub_epi16(y_high, high))
                        : _mm_packus_epi16(_mm_add_epi16(y_low, low), _mm_add_epi16(y_high, high));
    };
    return {both(c.r_add, false), both(c.g_sub, true), both(c.b_add, false)};
}

// Sixteen pixels of four bytes with R, G and B at their offsets; the fourth byte of each pixel
// keeps what the buffer held.
template <int R, int G, int B> void store_four(std::uint8_t* d, const Pixels& p) {
    const __m128i zero = _mm_setzero_si128();
    __m128i at[4] = {zero, zero, zero, zero};
    at[R] = p.r;
    at[G] = p.g;
    at[B] = p.b;
    const int alpha = 6 - R - G - B;
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFFu << (8 * alpha)));
    const __m128i low01 = _mm_unpacklo_epi8(at[0], at[1]), high01 = _mm_unpackhi_epi8(at[0], at[1]);
    const __m128i low23 = _mm_unpacklo_epi8(at[2], at[3]), high23 = _mm_unpackhi_epi8(at[2], at[3]);
    const __m128i quads[4] = {_mm_unpacklo_epi16(low01, low23), _mm_unpackhi_epi16(low01, low23),
                              _mm_unpacklo_epi16(high01, high23),
                              _mm_unpackhi_epi16(high01, high23)};
    for (int q = 0; q < 4; ++q) {
        std::uint8_t* at_q = d + 16 * q;
        store16(at_q, _mm_or_si128(quads[q], _mm_and_si128(load16(at_q), keep)));
    }
}

template <int R, int G, int B> void store_three(std::uint8_t* d, const Pixels& p) {
    alignas(16) std::uint8_t r[16], g[16], b[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(r), p.r);
    _mm_store_si128(reinterpret_cast<__m128i*>(g), p.g);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), p.b);
    for (int x = 0; x < 16; ++x, d += 3) {
        d[R] = r[x];
        d[G] = g[x];
        d[B] = b[x];
    }
}

// Pair i of rows of the picture from chroma column `from` on: eight columns at a time, the last
// few through the plain form, as a picture of their own.
template <int R, int G, int B, int Bytes>
void convert_pair(const mpeg1_frame* frame, int i, int from, std::uint8_t* dest,
                  std::size_t stride) {
    const int cols = static_cast<int>(frame->width / 2);
    const int whole = from + ((cols - from) & ~7);
    const std::size_t ystride = frame->y.width, cstride = frame->cr.width;
    const std::uint8_t* y0 = frame->y.data + 2 * i * ystride;
    const std::uint8_t* cr = frame->cr.data + i * cstride;
    const std::uint8_t* cb = frame->cb.data + i * cstride;
    std::uint8_t* d0 = dest + 2 * i * stride;
    for (int j = from; j < whole; j += 8) {
        const Chroma c = chroma_terms(cr + j, cb + j);
        for (int row = 0; row < 2; ++row) {
            const Pixels p = pixels(y0 + row * ystride + 2 * j, c);
            std::uint8_t* d = d0 + row * stride + 2 * j * Bytes;
            if constexpr (Bytes == 4)
                store_four<R, G, B>(d, p);
            else
                store_three<R, G, B>(d, p);
        }
    }
    if (whole < cols) {
        mpeg1_frame rest = *frame;
        rest.width = static_cast<std::uint32_t>(2 * (cols - whole));
        rest.height = 2;
        rest.y.data = const_cast<std::uint8_t*>(y0) + 2 * whole;
        rest.cr.data = const_cast<std::uint8_t*>(cr) + whole;
        rest.cb.data = const_cast<std::uint8_t*>(cb) + whole;
        mpeg1_plain_kernels.convert[layout_index<R, G, B, Bytes>()](&rest, d0 + 2 * whole * Bytes,
                                                                    stride);
    }
}

template <int R, int G, int B, int Bytes>
void convert(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride) {
    const int rows = static_cast<int>(frame->height / 2);
    for (int i = 0; i < rows; ++i)
        convert_pair<R, G, B, Bytes>(frame, i, 0, dest, stride);
}

// The table of a vector form, from its transform's and its conversion's templates.
#define MPEG1_VECTOR_KERNELS(arithmetic, idct_store, convert)                                      \
    {                                                                                              \
        arithmetic, idct_store<false>, idct_store<true>, flat_store<false>, flat_store<true>,      \
            MPEG1_PREDICT_AND_CONVERT(convert)                                                     \
    }

} // namespace
} // namespace mpeg1_vector
