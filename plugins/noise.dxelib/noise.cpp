/*
 * Computes gradient noise in one to four dimensions, in a classic form on a square lattice and a
 * simplex form on a skewed one. Both clean their coordinates with usable, find the enclosing cell,
 * hash its corners through noise_perm and turn each hash into a slope with the grad functions. The
 * classic functions, periodic or not, go through the Cell template, which blends the corners; the
 * simplex functions add up corner shares that fade with distance. No state is kept, so equal
 * arguments give equal results.
 */
#include "noise.h"

#include <cmath>
#include <cstdlib>

namespace kaxo::noise {

namespace {

// Coordinates must have a lattice cell in 32-bit integers, one below included; anything else
// (NaN, infinities, magnitudes of 2^31 and more) is taken as 0, which keeps every index in range.
constexpr float cell_limit = 2147483520.0f; // the largest float below 2^31

// NaN fails both comparisons and so becomes 0 too. Without this, the casts to a 32-bit integer
// below would be undefined for large values.
float usable(float v) {
    return (v > -cell_limit && v < cell_limit) ? v : 0.0f;
}

// Classic noise puts a whole number into the cell below it, with fraction 1.
std::int32_t classic_cell(float v) {
    // The cast truncates towards zero, so negatives need the step down: -1.5 gives -1 and then -2.
    // A whole 2.0 is not greater than 2 and lands in cell 1.
    const auto i = static_cast<std::int32_t>(v);
    return v > static_cast<float>(i) ? i : i - 1;
}

// Simplex noise uses a true floor.
std::int32_t simplex_cell(float v) {
    // Differs from classic_cell just at whole numbers: 2.0 stays in cell 2 with fraction 0, while
    // -1.5 still gives -2.
    const auto i = static_cast<std::int32_t>(v);
    return v >= static_cast<float>(i) ? i : i - 1;
}

// The lattice index of a cell on an axis with period `period` (0: none).
std::int32_t wrapped(std::int64_t cell, std::int32_t period) {
    if (period != 0) cell %= period; // 64 bits: no overflow for the lowest period and cell
    // The mask gives 0 to 255 for negative cells as well: without a period, -1 becomes 255 and 300
    // becomes 44. With period 4, cell 5 first becomes 1.
    return static_cast<std::int32_t>(cell & 255);
}

// The curve 6t⁵ - 15t⁴ + 10t³ runs from 0 to 1 with first and second derivatives of zero at both
// ends, so neighbouring cells join without visible creases.
float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The weight comes first: t = 0 gives a and t = 1 gives b.
float lerp(float t, float a, float b) {
    return a + t * (b - a);
}

// Slopes run from 1 to 8 in either sign: h = 10 has low bits 2, so 3, and bit 8 makes it -3.
float grad1(int h, float x) {
    float g = 1.0f + static_cast<float>(h & 7);
    if (h & 8) g = -g;
    return g * x;
}

// Eight directions, in which one axis counts once and the other twice. h = 5 swaps the axes and
// negates the first, giving 2x - y.
float grad2(int h, float x, float y) {
    const int k = h & 7;
    const float u = k < 4 ? x : y;
    const float v = k < 4 ? y : x;
    return ((k & 1) ? -u : u) + ((k & 2) ? -2.0f * v : 2.0f * v);
}

// Picks two of the three axes with signs, the twelve edge directions of a cube. Sixteen hash
// values are used, so 12 to 15 repeat four of them: 12 gives x + y, as 0 does.
float grad3(int h, float x, float y, float z) {
    const int k = h & 15;
    const float u = k < 8 ? x : y;
    const float v = k < 4 ? y : (k == 12 || k == 14) ? x : z;
    return ((k & 1) ? -u : u) + ((k & 2) ? -v : v);
}

// Leaves out one axis and adds the other three with signs, 32 directions in total. h = 26 gives y
// - z + w.
float grad4(int h, float x, float y, float z, float w) {
    const int k = h & 31;
    const float u = k < 24 ? x : y;
    const float v = k < 16 ? y : z;
    const float s = k < 8 ? z : w;
    return ((k & 1) ? -u : u) + ((k & 2) ? -v : v) + ((k & 4) ? -s : s);
}

float gradient(int h, const float* offsets, int dimensions) {
    switch (dimensions) {
    case 1: return grad1(h, offsets[0]);
    case 2: return grad2(h, offsets[0], offsets[1]);
    case 3: return grad3(h, offsets[0], offsets[1], offsets[2]);
    default: return grad4(h, offsets[0], offsets[1], offsets[2], offsets[3]);
    }
}

// One lattice cell of classic noise in N dimensions.
template <int N> struct Cell {
    float near[N];   // fraction within the cell
    float far[N];    // fraction - 1
    float faded[N];  // fade(fraction)
    int index[N][2]; // lattice indices of the cell's two sides

    Cell(const float (&v)[N], const std::int32_t (&period)[N]) {
        for (int d = 0; d < N; ++d) {
            const float x = usable(v[d]);
            const std::int32_t c = classic_cell(x);
            near[d] = x - static_cast<float>(c);
            far[d] = near[d] - 1.0f;
            faded[d] = fade(near[d]);
            index[d][0] = wrapped(c, period[d]);
            // Wrapped separately from the near side so that a period closes on itself: with period
            // 4, cell 3 has the indices 3 and 0. The sum is formed in 64 bits.
            index[d][1] = wrapped(static_cast<std::int64_t>(c) + 1, period[d]);
        }
    }

    // Bit d of sides chooses the far side on axis d. The hash is chained from the last axis to the
    // first, each step adding the previous result to the next index; the offsets are measured from
    // the chosen corner.
    float corner(unsigned sides) const {
        int hash = 0;
        float offsets[N];
        for (int d = N - 1; d >= 0; --d) {
            const unsigned side = (sides >> d) & 1;
            hash = noise_perm[index[d][side] + hash];
            offsets[d] = side ? far[d] : near[d];
        }
        return gradient(hash, offsets, N);
    }

    // Interpolates along axis `d` and, nested inside, every later axis: the last axis first.
    float blend(int d, unsigned sides) const {
        // Every axis doubles the calls, so a cell in N dimensions evaluates 2^N corners: 2, 4, 8
        // or 16.
        if (d == N) return corner(sides);
        return lerp(faded[d], blend(d + 1, sides), blend(d + 1, sides | (1u << d)));
    }
};

// Final factor for each dimension count, looked up with N - 1.
constexpr float classic_scale[] = {0.188f, 0.507f, 0.936f, 0.87f};

template <int N> float classic(const float (&v)[N], const std::int32_t (&period)[N]) {
    return Cell<N>(v, period).blend(0, 0) * classic_scale[N - 1];
}

// A simplex corner's share: (0.5 - |offset|²)⁴ times the gradient, nothing outside the radius.
float falloff(float t, float g) {
    // Must be tested before squaring, which would turn a negative t into a positive share. At the
    // corner itself t is 0.5, giving a weight of 0.0625.
    if (t < 0.0f) return 0.0f;
    t *= t;
    return t * t * g;
}

// The simplex functions pass a masked index of up to 255, plus 1 for a far corner, plus an earlier
// hash, so the table must reach 256 plus its largest value.
int perm(int i) {
    return noise_perm[i];
}

} // namespace

float noise_perlin1(float x) {
    return classic<1>({x}, {0});
}
float noise_perlin2(float x, float y) {
    return classic<2>({x, y}, {0, 0});
}
float noise_perlin3(float x, float y, float z) {
    return classic<3>({x, y, z}, {0, 0, 0});
}
float noise_perlin4(float x, float y, float z, float w) {
    return classic<4>({x, y, z, w}, {0, 0, 0, 0});
}

// A period of 0 means none on that axis, which is how the plain functions above call classic.
float noise_perlin_periodic1(float x, std::int32_t px) {
    return classic<1>({x}, {px});
}
float noise_perlin_periodic2(float x, float y, std::int32_t px, std::int32_t py) {
    return classic<2>({x, y}, {px, py});
}
float noise_perlin_periodic3(float x, float y, float z, std::int32_t px, std::int32_t py,
                             std::int32_t pz) {
    return classic<3>({x, y, z}, {px, py, pz});
}
float noise_perlin_periodic4(float x, float y, float z, float w, std::int32_t px, std::int32_t py,
                             std::int32_t pz, std::int32_t pw) {
    return classic<4>({x, y, z, w}, {px, py, pz, pw});
}

float noise_simplex1(float x) {
    x = usable(x);
    const std::int32_t i0 = simplex_cell(x);
    const float x0 = x - static_cast<float>(i0);
    const float x1 = x0 - 1.0f;
    // In one dimension 1 - x² is not clamped at zero.
    float t0 = 1.0f - x0 * x0;
    // No cut-off is needed: x0 lies between 0 and 1 and x1 between -1 and 0, so neither t is
    // negative.
    t0 *= t0;
    float t1 = 1.0f - x1 * x1;
    t1 *= t1;
    const float g0 = t0 * t0 * grad1(perm(i0 & 255), x0);
    const float g1 = t1 * t1 * grad1(perm((i0 + 1) & 255), x1);
    return 0.25f * (g0 + g1);
}

float noise_simplex2(float x, float y) {
    constexpr double skew = 0.366025403;   // (sqrt(3) - 1) / 2
    constexpr double unskew = 0.211324865; // (3 - sqrt(3)) / 6
    x = usable(x);
    y = usable(y);
    // Skewing turns the triangles into halves of unit squares, so plain floors find the cell. For
    // x = y = 1, s is about 0.732, the cell is (1, 1), t is about 0.423, and x0 and y0 come out at
    // about 0.423.
    const auto s = static_cast<float>((x + y) * skew);
    // Checked again because adding s can push a coordinate that was in range past the limit.
    const std::int32_t i = simplex_cell(usable(x + s));
    const std::int32_t j = simplex_cell(usable(y + s));
    // Added in 64 bits, since two large cell numbers can exceed 32.
    const auto t = static_cast<float>(static_cast<float>(std::int64_t{i} + j) * unskew);
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    // The diagonal splits the cell into two triangles. The middle corner is (1, 0) when x0 is
    // larger and (0, 1) otherwise, ties included.
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;
    const auto x1 = static_cast<float>(x0 - i1 + unskew);
    const auto y1 = static_cast<float>(y0 - j1 + unskew);
    // The last corner's offset is a single-precision constant, added in single precision.
    constexpr float last_corner = 0.42264973f; // 2 · unskew
    const float x2 = x0 - 1.0f + last_corner;
    const float y2 = y0 - 1.0f + last_corner;
    const int ii = i & 255;
    const int jj = j & 255;
    const float n0 = falloff(0.5f - x0 * x0 - y0 * y0, grad2(perm(ii + perm(jj)), x0, y0));
    const float n1 =
        falloff(0.5f - x1 * x1 - y1 * y1, grad2(perm(ii + i1 + perm(jj + j1)), x1, y1));
    const float n2 = falloff(0.5f - x2 * x2 - y2 * y2, grad2(perm(ii + 1 + perm(jj + 1)), x2, y2));
    return 40.0f * (n0 + n1 + n2);
}

float noise_simplex3(float x, float y, float z) {
    constexpr double skew = 0.333333333;
    constexpr double unskew = 0.166666667;
    x = usable(x);
    y = usable(y);
    z = usable(z);
    const auto s = static_cast<float>((x + y + z) * skew);
    const std::int32_t i = simplex_cell(usable(x + s));
    const std::int32_t j = simplex_cell(usable(y + s));
    const std::int32_t k = simplex_cell(usable(z + s));
    const auto t = static_cast<float>(static_cast<float>(std::int64_t{i} + j + k) * unskew);
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    const float z0 = z - (static_cast<float>(k) - t);

    int first[3];
    int second[3];
    auto set = [](int(&c)[3], int a, int b, int d) { c[0] = a, c[1] = b, c[2] = d; };
    // Sorts the offsets to find which of six tetrahedra holds the point. first steps along the
    // largest axis and second along the two largest: offsets 0.5, 0.2, 0.3 give (1, 0, 0) and then
    // (1, 0, 1).
    if (x0 >= y0) {
        if (y0 >= z0) {
            set(first, 1, 0, 0), set(second, 1, 1, 0);
        } else if (x0 >= z0) {
            set(first, 1, 0, 0), set(second, 1, 0, 1);
        } else {
            set(first, 0, 0, 1), set(second, 1, 0, 1);
        }
    } else {
        if (y0 < z0) {
            set(first, 0, 0, 1), set(second, 0, 1, 1);
        } else if (x0 < z0) {
            set(first, 0, 1, 0), set(second, 0, 1, 1);
        } else {
            set(first, 0, 1, 0), set(second, 1, 1, 0);
        }
    }

    const int ii = i & 255;
    const int jj = j & 255;
    const int kk = k & 255;
    const float origin[3] = {x0, y0, z0};
    const int corners[4][3] = {
        {0, 0, 0}, {first[0], first[1], first[2]}, {second[0], second[1], second[2]}, {1, 1, 1}};
    // Corner c lies c steps from the origin, and each step adds one unskew, so these are its
    // multiples from 0 to 3.
    constexpr double shift[4] = {0.0, unskew, 0.333333334, 0.500000001};
    float sum = 0.0f;
    for (int c = 0; c < 4; ++c) {
        float o[3];
        for (int d = 0; d < 3; ++d)
            o[d] = c == 0 ? origin[d] : static_cast<float>(origin[d] - corners[c][d] + shift[c]);
        // Chained from z inwards to x outwards, the same order that Cell::corner uses.
        const int hash =
            perm(ii + corners[c][0] + perm(jj + corners[c][1] + perm(kk + corners[c][2])));
        sum +=
            falloff(0.5f - o[0] * o[0] - o[1] * o[1] - o[2] * o[2], grad3(hash, o[0], o[1], o[2]));
    }
    return 72.0f * sum;
}

float noise_simplex4(float x, float y, float z, float w) {
    constexpr double skew = 0.309016994;   // (sqrt(5) - 1) / 4
    constexpr double unskew = 0.138196601; // (5 - sqrt(5)) / 20
    const float v[4] = {usable(x), usable(y), usable(z), usable(w)};
    const auto s = static_cast<float>((v[0] + v[1] + v[2] + v[3]) * skew);
    std::int32_t cell[4];
    for (int d = 0; d < 4; ++d)
        cell[d] = simplex_cell(usable(v[d] + s));
    const auto t = static_cast<float>(
        static_cast<float>(std::int64_t{cell[0]} + cell[1] + cell[2] + cell[3]) * unskew);
    float origin[4];
    for (int d = 0; d < 4; ++d)
        origin[d] = v[d] - (static_cast<float>(cell[d]) - t);

    const float x0 = origin[0], y0 = origin[1], z0 = origin[2], w0 = origin[3];
    // Packs the six pairwise comparisons into a number from 0 to 63 that selects a row of the
    // order table. Offsets falling from x0 to w0 set all the bits and give 63.
    const int c =
        32 * (x0 > y0) + 16 * (x0 > z0) + 8 * (y0 > z0) + 4 * (x0 > w0) + 2 * (y0 > w0) + (z0 > w0);
    const auto& rank = noise_simplex_order[c];

    int corners[5][4];
    for (int d = 0; d < 4; ++d) {
        corners[0][d] = 0;
        // A higher rank means that the axis is stepped earlier. Ranks {3, 1, 2, 0} give the
        // corners (1, 0, 0, 0), (1, 0, 1, 0) and (1, 1, 1, 0), between the origin and the far
        // corner.
        corners[1][d] = rank[d] >= 3;
        corners[2][d] = rank[d] >= 2;
        corners[3][d] = rank[d] >= 1;
        corners[4][d] = 1;
    }
    // Multiples of unskew from 0 to 4, one more for each axis already stepped.
    constexpr double shift[5] = {0.0, unskew, 0.276393202, 0.414589803, 0.552786404};
    int lattice[4];
    for (int d = 0; d < 4; ++d)
        lattice[d] = cell[d] & 255;

    float sum = 0.0f;
    for (int k = 0; k < 5; ++k) {
        float o[4];
        // Starts at the squared radius and loses the squared offset on each axis, so it is
        // negative for a corner out of reach, which falloff turns into 0.
        float t_k = 0.5f;
        for (int d = 0; d < 4; ++d) {
            o[d] = k == 0 ? origin[d] : static_cast<float>(origin[d] - corners[k][d] + shift[k]);
            t_k -= o[d] * o[d];
        }
        const int hash =
            perm(lattice[0] + corners[k][0] +
                 perm(lattice[1] + corners[k][1] +
                      perm(lattice[2] + corners[k][2] + perm(lattice[3] + corners[k][3]))));
        sum += falloff(t_k, grad4(hash, o[0], o[1], o[2], o[3]));
    }
    return 62.0f * sum;
}

} // namespace kaxo::noise
