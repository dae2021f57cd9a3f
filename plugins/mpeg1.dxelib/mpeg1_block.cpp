// The block layer of MPEG-1 video: DC prediction of intra blocks, run-level coefficient codes,
// reconstruction with mismatch control, and a fixed-point inverse transform whose scaling is
// folded into the dequantisation through the prescale table.
#include "mpeg1_kernels.h"
#include "mpeg1_video.h"
#include "mpeg1_vlc.h"

#include <algorithm>
#include <cstring>

namespace {

// Luminance and chrominance: the width of the DC differential that follows.
constexpr mpeg1_code dc_size_luma_codes[] = {
    {"100", 0},  {"00", 1},    {"01", 2},     {"101", 3},     {"110", 4},
    {"1110", 5}, {"11110", 6}, {"111110", 7}, {"1111110", 8},
};

constexpr mpeg1_code dc_size_chroma_codes[] = {
    {"00", 0},    {"01", 1},     {"10", 2},      {"110", 3},      {"1110", 4},
    {"11110", 5}, {"111110", 6}, {"1111110", 7}, {"11111110", 8},
};

enum : int { end_of_block = -1, escape = -2 };

struct CoefficientCode {
    std::string_view bits; // without the sign bit that follows a run-level code
    int run;               // or end_of_block, escape
    int level = 0;
};

constexpr CoefficientCode coefficient_codes[] = {
    {"10", end_of_block},
    {"000001", escape},
    {"11", 0, 1},
    {"0100", 0, 2},
    {"00101", 0, 3},
    {"0000110", 0, 4},
    {"00100110", 0, 5},
    {"00100001", 0, 6},
    {"0000001010", 0, 7},
    {"000000011101", 0, 8},
    {"000000011000", 0, 9},
    {"000000010011", 0, 10},
    {"000000010000", 0, 11},
    {"0000000011010", 0, 12},
    {"0000000011001", 0, 13},
    {"0000000011000", 0, 14},
    {"0000000010111", 0, 15},
    {"00000000011111", 0, 16},
    {"00000000011110", 0, 17},
    {"00000000011101", 0, 18},
    {"00000000011100", 0, 19},
    {"00000000011011", 0, 20},
    {"00000000011010", 0, 21},
    {"00000000011001", 0, 22},
    {"00000000011000", 0, 23},
    {"00000000010111", 0, 24},
    {"00000000010110", 0, 25},
    {"00000000010101", 0, 26},
    {"00000000010100", 0, 27},
    {"00000000010011", 0, 28},
    {"00000000010010", 0, 29},
    {"00000000010001", 0, 30},
    {"00000000010000", 0, 31},
    {"000000000011000", 0, 32},
    {"000000000010111", 0, 33},
    {"000000000010110", 0, 34},
    {"000000000010101", 0, 35},
    {"000000000010100", 0, 36},
    {"000000000010011", 0, 37},
    {"000000000010010", 0, 38},
    {"000000000010001", 0, 39},
    {"000000000010000", 0, 40},
    {"011", 1, 1},
    {"000110", 1, 2},
    {"00100101", 1, 3},
    {"0000001100", 1, 4},
    {"000000011011", 1, 5},
    {"0000000010110", 1, 6},
    {"0000000010101", 1, 7},
    {"000000000011111", 1, 8},
    {"000000000011110", 1, 9},
    {"000000000011101", 1, 10},
    {"000000000011100", 1, 11},
    {"000000000011011", 1, 12},
    {"000000000011010", 1, 13},
    {"000000000011001", 1, 14},
    {"0000000000010011", 1, 15},
    {"0000000000010010", 1, 16},
    {"0000000000010001", 1, 17},
    {"0000000000010000", 1, 18},
    {"0101", 2, 1},
    {"0000100", 2, 2},
    {"0000001011", 2, 3},
    {"000000010100", 2, 4},
    {"0000000010100", 2, 5},
    {"00111", 3, 1},
    {"00100100", 3, 2},
    {"000000011100", 3, 3},
    {"0000000010011", 3, 4},
    {"00110", 4, 1},
    {"0000001111", 4, 2},
    {"000000010010", 4, 3},
    {"000111", 5, 1},
    {"0000001001", 5, 2},
    {"0000000010010", 5, 3},
    {"000101", 6, 1},
    {"000000011110", 6, 2},
    {"0000000000010100", 6, 3},
    {"000100", 7, 1},
    {"000000010101", 7, 2},
    {"0000111", 8, 1},
    {"000000010001", 8, 2},
    {"0000101", 9, 1},
    {"0000000010001", 9, 2},
    {"00100111", 10, 1},
    {"0000000010000", 10, 2},
    {"00100011", 11, 1},
    {"0000000000011010", 11, 2},
    {"00100010", 12, 1},
    {"0000000000011001", 12, 2},
    {"00100000", 13, 1},
    {"0000000000011000", 13, 2},
    {"0000001110", 14, 1},
    {"0000000000010111", 14, 2},
    {"0000001101", 15, 1},
    {"0000000000010110", 15, 2},
    {"0000001000", 16, 1},
    {"0000000000010101", 16, 2},
    {"000000011111", 17, 1},
    {"000000011010", 18, 1},
    {"000000011001", 19, 1},
    {"000000010111", 20, 1},
    {"000000010110", 21, 1},
    {"0000000011111", 22, 1},
    {"0000000011110", 23, 1},
    {"0000000011101", 24, 1},
    {"0000000011100", 25, 1},
    {"0000000011011", 26, 1},
    {"0000000000011111", 27, 1},
    {"0000000000011110", 28, 1},
    {"0000000000011101", 29, 1},
    {"0000000000011100", 30, 1},
    {"0000000000011011", 31, 1},
};

// The escape symbol, and run 0 level 1 under its one-bit prefix.
constexpr int escape_symbol = 0xFFFF;
constexpr int run0_level1 = 0x0001;

// End of block (10) and run 0, level 1 (11) share their first bit: the tree stops after that
// bit with run 0, level 1, and the block layer reads the second bit itself, because the first
// coefficient of a non-intra block is the lone bit 1.
constexpr auto coefficient_symbols = [] {
    std::array<mpeg1_code, std::size(coefficient_codes) - 1> codes{};
    std::size_t n = 0;
    for (const CoefficientCode& c : coefficient_codes) {
        if (c.run == end_of_block) continue;
        if (c.run == escape)
            codes[n++] = {c.bits, escape_symbol};
        else if (c.run == 0 && c.level == 1)
            codes[n++] = {c.bits.substr(0, 1), run0_level1};
        else
            codes[n++] = {c.bits, c.run * 256 + c.level};
    }
    return codes;
}();

constexpr auto dc_size_luma_tree = mpeg1_tree<dc_size_luma_codes>();
constexpr auto dc_size_chroma_tree = mpeg1_tree<dc_size_chroma_codes>();
constexpr auto coefficient_tree = mpeg1_tree<coefficient_symbols>();
constexpr auto dc_size_luma = mpeg1_lookup<dc_size_luma_tree, 7>();
constexpr auto dc_size_chroma = mpeg1_lookup<dc_size_chroma_tree, 8>();
constexpr auto coefficients = mpeg1_lookup<coefficient_tree, 9>();

// One run-level code with its sign, as the fast path of the block layer decodes it in one or
// two table steps. Runs of 64 and more mark the codes that need more than a table entry.
struct RunLevel {
    std::int16_t level; // with its sign
    std::uint8_t run;
    std::uint8_t length; // bits, the sign included
};
constexpr std::uint8_t run_end = 64;    // end of block
constexpr std::uint8_t run_escape = 65; // run and level follow in 6 and 8 or 16 bits
constexpr std::uint8_t run_long = 66;   // six zero bits: the second table decodes the rest

// What `read_coefficient` decodes, past the first position, from the 32 bits that follow.
constexpr RunLevel simulate_coefficient(std::uint32_t bits) {
    auto bit = [&](int at) { return static_cast<int>((bits >> (31 - at)) & 1); };
    int index = 0, used = 0;
    mpeg1_vlc entry{};
    do {
        entry = coefficient_tree[static_cast<std::size_t>(index + bit(used))];
        ++used;
        index = entry.next;
    } while (index > 0);
    const int symbol = static_cast<std::uint16_t>(entry.value);
    if (symbol == escape_symbol) return {0, run_escape, static_cast<std::uint8_t>(used)};
    if (symbol == run0_level1 && bit(used++) == 0)
        return {0, run_end, static_cast<std::uint8_t>(used)};
    const int level = bit(used++) ? -(symbol & 0xFF) : symbol & 0xFF;
    return {static_cast<std::int16_t>(level), static_cast<std::uint8_t>(symbol >> 8),
            static_cast<std::uint8_t>(used)};
}

// The first table over the next 10 bits: every code but those that begin with six zeros is
// complete within them.
constexpr int first_bits = 10;
constexpr int long_prefix = 6;
constexpr int second_bits = 11; // the longest code is 16 bits and its sign
constexpr auto coefficient_first = [] {
    std::array<RunLevel, 1 << first_bits> table{};
    for (std::uint32_t p = 0; p < table.size(); ++p) {
        if ((p >> (first_bits - long_prefix)) == 0) {
            table[p] = {0, run_long, long_prefix};
            continue;
        }
        table[p] = simulate_coefficient(p << (32 - first_bits));
        if (table[p].length > first_bits) throw "a short code does not fit the first table";
    }
    return table;
}();
constexpr auto coefficient_second = [] {
    std::array<RunLevel, 1 << second_bits> table{};
    for (std::uint32_t p = 0; p < table.size(); ++p) {
        table[p] = simulate_coefficient(p << (32 - long_prefix - second_bits));
        if (table[p].length > long_prefix + second_bits) throw "a code does not fit";
    }
    return table;
}();

// The fast path reads without the reader's checks while this many bits are loaded: 65 codes
// (the most that a block can hold before its position passes 63) of at most 28 bits each, an
// escape with a 16-bit level being the longest, and the 8 bytes that a peek loads.
constexpr std::uint64_t fast_block_bits = 65 * 28 + 64;

// round(32 × s(u) × s(v)) with s(0) = 1 and s(k) = √2 × cos(kπ/16): the scale of each
// coefficient that the butterflies of the transform leave out.
constexpr std::int32_t prescale[64] = {
    32, 44, 42, 38, 32, 25, 17, 9,  44, 62, 58, 52, 44, 35, 24, 12, 42, 58, 55, 49, 42, 33,
    23, 12, 38, 52, 49, 44, 38, 30, 20, 10, 32, 44, 42, 38, 32, 25, 17, 9,  25, 35, 33, 30,
    25, 20, 14, 7,  17, 24, 23, 20, 17, 14, 9,  5,  9,  12, 12, 10, 9,  7,  5,  2,
};

constexpr int max_coefficient = 2047;
constexpr int min_coefficient = -2048;
// A predictor far beyond any valid DC keeps damaged streams away from overflow.
constexpr int predictor_limit = 1 << 16;

// (x × k + 128) >> 8 with a wide product, so that damaged input cannot overflow.
inline std::int32_t mul8(std::int32_t x, int k) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(x) * k + 128) >> 8);
}

constexpr int cos_pi_8_x2 = 473; // 2cos(π/8) in units of 1/256
constexpr int sin_pi_8_x2 = 196; // 2sin(π/8)
constexpr int sqrt_2 = 362;      // √2

// One butterfly over eight values at `stride` apart; the row pass rounds its outputs by 8 bits.
template <int Stride, bool Round> inline void idct_1d(std::int32_t* s) {
    const std::int32_t s0 = s[0], s1 = s[Stride], s2 = s[2 * Stride], s3 = s[3 * Stride];
    const std::int32_t s4 = s[4 * Stride], s5 = s[5 * Stride], s6 = s[6 * Stride];
    const std::int32_t s7 = s[7 * Stride];
    const std::int32_t b1 = s4, b3 = s2 + s6, b4 = s5 - s3, t1 = s1 + s7, t2 = s3 + s5;
    const std::int32_t b6 = s1 - s7, b7 = t1 + t2;
    const std::int64_t wide6 = b6, wide4 = b4;
    const std::int32_t x4 =
        static_cast<std::int32_t>((wide6 * cos_pi_8_x2 - wide4 * sin_pi_8_x2 + 128) >> 8) - b7;
    const std::int32_t x0 = x4 - mul8(t1 - t2, sqrt_2);
    const std::int32_t x1 = s0 - b1, x2 = mul8(s2 - s6, sqrt_2) - b3, x3 = s0 + b1;
    const std::int32_t y3 = x1 + x2, y4 = x3 + b3, y5 = x1 - x2, y6 = x3 - b3;
    const std::int32_t y7 =
        -x0 - static_cast<std::int32_t>((wide4 * cos_pi_8_x2 + wide6 * sin_pi_8_x2 + 128) >> 8);
    const std::int32_t o[8] = {b7 + y4, x4 + y3, y5 - x0, y6 - y7,
                               y6 + y7, x0 + y5, y3 - x4, y4 - b7};
    for (int i = 0; i < 8; ++i)
        s[i * Stride] = Round ? (o[i] + 128) >> 8 : o[i];
}

// Reads one run-level pair of a block whose next position is `n`; false at the end of block.
inline bool read_coefficient(mpeg1_bits* reader, int n, int& run, int& level) {
    // The common case in one step: a code of the first-level table and its sign bit.
    if (mpeg1_bits_loaded(reader) >= 32) {
        const std::uint32_t bits = mpeg1_bits_peek32(reader);
        const mpeg1_vlc_step step = coefficients.steps[bits >> (32 - coefficients.bits)];
        const int code = static_cast<std::uint16_t>(step.value);
        if (step.leaf && code != escape_symbol && code != run0_level1) {
            run = code >> 8;
            level = (bits >> (31 - step.length)) & 1 ? -(code & 0xFF) : code & 0xFF;
            reader->bit_index += step.length + 1u;
            return true;
        }
    }
    const int symbol = static_cast<std::uint16_t>(mpeg1_bits_read_code(reader, coefficients));
    if (symbol == run0_level1 && n > 0 && mpeg1_bits_read(reader, 1) == 0) return false;
    if (symbol == escape_symbol) {
        run = static_cast<int>(mpeg1_bits_read(reader, 6));
        level = static_cast<int>(mpeg1_bits_read(reader, 8));
        if (level == 0)
            level = static_cast<int>(mpeg1_bits_read(reader, 8));
        else if (level == 128)
            level = static_cast<int>(mpeg1_bits_read(reader, 8)) - 256;
        else if (level > 128)
            level -= 256;
    } else {
        run = symbol >> 8;
        level = symbol & 0xFF;
        if (mpeg1_bits_read(reader, 1)) level = -level;
    }
    return true;
}

// Dequantises one coefficient at scan position n into the block; the sign of a non-intra
// level widens it by one step.
template <bool Intra>
inline void dequantise(std::int32_t* block, const std::uint8_t* matrix, int scale, int n,
                       int level) {
    const int z = mpeg1_zigzag[n];
    int q = level * 2;
    if (!Intra) q += level < 0 ? -1 : 1;
    q = (q * scale * matrix[z]) >> 4;
    // Mismatch control: an even value moves one step toward zero (0 itself to 1). In masks
    // rather than a branch, since noisy pictures make the parity a coin toss.
    const int even = -(~q & 1);                   // all ones for an even value
    const int toward_zero = ((-q) >> 31) * 2 + 1; // -1 above zero, +1 at or below it
    q += toward_zero & even;
    q = std::clamp(q, min_coefficient, max_coefficient);
    block[z] = q * prescale[z];
}

// The coefficients from position n on, read from the buffer without the reader's checks: the
// caller has made sure that `fast_block_bits` are loaded. The same as the checked loop in
// `mpeg1_video_read_block`; false when the block is abandoned.
template <bool Intra>
bool read_coefficients_fast(mpeg1_video* video, int n, const std::uint8_t* matrix, int& last) {
    mpeg1_bits* reader = video->reader;
    const std::uint8_t* bytes = reader->bytes;
    std::uint64_t position = reader->bit_index;
    // The bits from `position` on, `valid` of them, most significant first; reloaded when fewer
    // than the longest code (an escape of 28 bits) are left.
    std::uint64_t cache = 0;
    int valid = 0;
    auto reload = [&] {
        std::uint64_t v;
        std::memcpy(&v, bytes + (position >> 3), sizeof v);
        cache = __builtin_bswap64(v) << (position & 7);
        valid = 64 - static_cast<int>(position & 7);
    };
    auto consume = [&](int n) {
        cache <<= n;
        position += static_cast<unsigned>(n);
        valid -= n;
    };
    std::int32_t* block = video->block;
    const int scale = video->quantizer_scale;
    last = 0;
    bool complete = true;
    reload();
    if (!Intra && (cache >> 63)) {
        // The first coefficient of a non-intra block: the lone bit 1 is run 0, level 1.
        dequantise<Intra>(block, matrix, scale, 0, (cache >> 62) & 1 ? -1 : 1);
        consume(2);
        n = 1;
    }
    for (;;) {
        if (valid < 28) reload();
        const auto bits = static_cast<std::uint32_t>(cache >> 32);
        RunLevel code = coefficient_first[bits >> (32 - first_bits)];
        if (code.run >= run_end) {
            if (code.run == run_end) {
                consume(code.length);
                break;
            }
            if (code.run == run_long) {
                code = coefficient_second[(bits << long_prefix) >> (32 - second_bits)];
            } else {
                // Escape: a 6-bit run and a level of 8 bits, or of 16 for the largest ones.
                const int run = static_cast<int>((bits >> 20) & 63);
                int level = static_cast<int>((bits >> 12) & 0xFF), length = 20;
                if (level == 0) {
                    level = static_cast<int>((bits >> 4) & 0xFF);
                    length = 28;
                } else if (level == 128) {
                    level = static_cast<int>((bits >> 4) & 0xFF) - 256;
                    length = 28;
                } else if (level > 128) {
                    level -= 256;
                }
                code = {static_cast<std::int16_t>(level), static_cast<std::uint8_t>(run),
                        static_cast<std::uint8_t>(length)};
            }
        }
        consume(code.length);
        n += code.run;
        if (n > 63) {
            complete = false;
            break;
        }
        dequantise<Intra>(block, matrix, scale, n, code.level);
        last = n;
        ++n;
    }
    reader->bit_index = position;
    return complete;
}

} // namespace

void mpeg1_video_idct(std::int32_t* block) {
    for (int column = 0; column < 8; ++column)
        idct_1d<8, false>(block + column);
    for (int row = 0; row < 8; ++row)
        idct_1d<1, true>(block + row * 8);
}

void mpeg1_video_read_block(mpeg1_video* video, int b) {
    mpeg1_bits* reader = video->reader;
    std::int32_t* block = video->block;
    int n = 0;
    const std::uint8_t* matrix;
    if (video->macroblock_intra) {
        const int index = b < 4 ? 0 : b - 3; // 0 Y, 1 Cb, 2 Cr
        const int size = b < 4 ? mpeg1_bits_read_code(reader, dc_size_luma)
                               : mpeg1_bits_read_code(reader, dc_size_chroma);
        int& predictor = video->dc_predictor[index];
        if (size > 0) {
            const int d = static_cast<int>(mpeg1_bits_read(reader, size));
            predictor += (d & (1 << (size - 1))) ? d : d + 1 - (1 << size);
            predictor = std::clamp(predictor, -predictor_limit, predictor_limit);
        }
        block[0] = predictor * 256;
        n = 1;
        matrix = video->intra_matrix;
    } else {
        matrix = video->non_intra_matrix;
    }

    const mpeg1_kernels& kernels = *mpeg1_active_kernels;
    const bool intra = video->macroblock_intra;
    int last = 0;
    bool complete = true;
    if (kernels.arithmetic != mpeg1_arithmetic::plain &&
        mpeg1_bits_loaded(reader) >= fast_block_bits) {
        complete = intra ? read_coefficients_fast<true>(video, n, matrix, last)
                         : read_coefficients_fast<false>(video, n, matrix, last);
    } else {
        int run, level;
        while (read_coefficient(reader, n, run, level)) {
            n += run;
            if (n > 63) {
                complete = false;
                break;
            }
            if (intra)
                dequantise<true>(block, matrix, video->quantizer_scale, n, level);
            else
                dequantise<false>(block, matrix, video->quantizer_scale, n, level);
            last = n;
            ++n;
        }
    }
    if (!complete) {
        std::memset(video->block, 0, sizeof video->block);
        return;
    }

    std::uint8_t* out;
    int stride;
    if (b < 4) {
        stride = video->luma_width;
        out = video->frame_current.y.data + (video->mb_row * 16 + (b & 2) * 4) * stride +
              video->mb_col * 16 + (b & 1) * 8;
    } else {
        stride = video->chroma_width;
        out = (b == 4 ? video->frame_current.cb.data : video->frame_current.cr.data) +
              video->mb_row * 8 * stride + video->mb_col * 8;
    }
    if (last == 0) {
        // Only coefficient 0: a flat block, without the transform.
        (intra ? kernels.flat_put : kernels.flat_add)((block[0] + 128) >> 8, out, stride);
        block[0] = 0;
        return;
    }
    (intra ? kernels.idct_put : kernels.idct_add)(block, out, stride);
}
