// The layer II audio decoder: frame headers, bit allocation, scale factors, fixed-point
// dequantisation and the synthesis filter bank (a fast 32-point cosine transform for the
// matrixing and a doubled window over a backwards-moving ring).
#include "mpeg1_audio.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int sync_word = 0x7FF;
constexpr int version_mpeg1 = 3;
constexpr int layer_two = 2;
constexpr int mode_joint_stereo = 1;
constexpr int mode_mono = 3;

// Joint stereo is stereo whose upper subbands share their samples.
constexpr int mode_kind(int mode) {
    return mode == mode_joint_stereo ? 0 : mode;
}

constexpr int header_bits = 48;
constexpr int subbands = 32;
constexpr int ring_size = 1024;

constexpr int samplerates[3] = {44100, 48000, 32000};

// Total kbit/s of layer II for the header's bit rate index 1 to 14.
constexpr int bitrates_kbit[14] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};

// The quantization classes, numbered 1 to 17 in this order: levels, grouped, bits per code
// (per group of three codes when grouped).
constexpr mpeg1_quant_spec quant_classes[17] = {
    {3, 1, 5},     {5, 1, 7},     {7, 0, 3},      {9, 1, 10},     {15, 0, 4},     {31, 0, 5},
    {63, 0, 6},    {127, 0, 7},   {255, 0, 8},    {511, 0, 9},    {1023, 0, 10},  {2047, 0, 11},
    {4095, 0, 12}, {8191, 0, 13}, {16383, 0, 14}, {32767, 0, 15}, {65535, 0, 16},
};

// Subbands first to last have an allocation field of `width` bits; allocation value n selects
// the class with levels[n] levels (0: no samples).
struct AllocationRun {
    int first, last;
    int width;
    std::array<std::uint16_t, 16> levels;
};

constexpr AllocationRun table_a[] = {
    {0, 2, 4, {0, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535}},
    {3, 10, 4, {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535}},
    {11, 22, 3, {0, 3, 5, 7, 9, 15, 31, 65535}},
    {23, 26, 2, {0, 3, 5, 65535}},
};

constexpr AllocationRun table_b[] = {
    {0, 2, 4, {0, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535}},
    {3, 10, 4, {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535}},
    {11, 22, 3, {0, 3, 5, 7, 9, 15, 31, 65535}},
    {23, 29, 2, {0, 3, 5, 65535}},
};

constexpr AllocationRun table_c[] = {
    {0, 1, 4, {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
    {2, 7, 3, {0, 3, 5, 9, 15, 31, 63, 127}},
};

constexpr AllocationRun table_d[] = {
    {0, 1, 4, {0, 3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
    {2, 11, 3, {0, 3, 5, 9, 15, 31, 63, 127}},
};

// Which table a stream uses: by sampling rate and kbit/s per channel (the total in mono, half
// of it otherwise). Rates outside every row take the nearest row of their sampling rate.
struct TableChoice {
    int samplerate;
    int lowest, highest;
    char table;
};

constexpr TableChoice table_choices[] = {
    {32000, 32, 48, 'd'}, {32000, 56, 80, 'a'}, {32000, 96, 192, 'b'},
    {44100, 32, 48, 'c'}, {44100, 56, 80, 'a'}, {44100, 96, 192, 'b'},
    {48000, 32, 48, 'c'}, {48000, 56, 80, 'a'}, {48000, 96, 192, 'a'},
};

// Each table as the decoder uses it: per subband, the field width and the class of each value.
struct SubbandEntry {
    int width;
    std::array<std::int8_t, 16> quant_class; // index into quant_classes, -1 for none
};

struct AllocationTable {
    int limit;
    std::array<SubbandEntry, subbands> entries;
};

template <std::size_t N> constexpr AllocationTable derive(const AllocationRun (&runs)[N]) {
    AllocationTable table{};
    for (const AllocationRun& run : runs) {
        for (int sb = run.first; sb <= run.last; ++sb) {
            SubbandEntry& entry = table.entries[sb];
            entry.width = run.width;
            for (int n = 0; n < 16; ++n) {
                entry.quant_class[n] = -1;
                for (int c = 0; c < 17; ++c)
                    if (n < (1 << run.width) && run.levels[n] != 0 &&
                        quant_classes[c].levels == run.levels[n])
                        entry.quant_class[n] = static_cast<std::int8_t>(c);
            }
        }
        table.limit = run.last + 1;
    }
    return table;
}

constexpr AllocationTable allocation_tables[4] = {derive(table_a), derive(table_b), derive(table_c),
                                                  derive(table_d)};

// Samples are fixed point with 2^28 for full scale, so that a sample at the largest scale
// factor (2.0) still fits 32 bits with room to spare.
constexpr int sample_fraction_bits = 28;

// The scale factors 2^(1 - i/3) of the standard with 40 fraction bits: fine enough that even
// the 65535-level class keeps its resolution at the smallest scale factor. Index 63 is silent.
const std::array<std::int64_t, 64>& scale_factors() {
    static const std::array<std::int64_t, 64> table = [] {
        std::array<std::int64_t, 64> sf{};
        for (int i = 0; i < 63; ++i)
            sf[i] = std::llround(std::ldexp(std::exp2(1.0 - i / 3.0), 40));
        return sf;
    }();
    return table;
}

// The window holds D × 32768 and the samples 2^28 for full scale: an output of 1.0 is full
// scale, as the filter bank of the standard gives it.
constexpr float output_scale = 1.0f / (32768.0f * (1 << sample_fraction_bits));

// The synthesis window D of the standard, times 65536.
constexpr std::int32_t window_d_65536[512] = {
    0,      -1,     -1,     -1,     -1,     -1,     -1,     -2,     -2,     -2,     -2,     -3,
    -3,     -4,     -4,     -5,     -5,     -6,     -7,     -7,     -8,     -9,     -10,    -11,
    -13,    -14,    -16,    -17,    -19,    -21,    -24,    -26,    -29,    -31,    -35,    -38,
    -41,    -45,    -49,    -53,    -58,    -63,    -68,    -73,    -79,    -85,    -91,    -97,
    -104,   -111,   -117,   -125,   -132,   -139,   -147,   -154,   -161,   -169,   -176,   -183,
    -190,   -196,   -202,   -208,   213,    218,    222,    225,    227,    228,    228,    227,
    224,    221,    215,    208,    200,    189,    177,    163,    146,    127,    106,    83,
    57,     29,     -2,     -36,    -72,    -111,   -153,   -197,   -244,   -294,   -347,   -401,
    -459,   -519,   -581,   -645,   -711,   -779,   -848,   -919,   -991,   -1064,  -1137,  -1210,
    -1283,  -1356,  -1428,  -1498,  -1567,  -1634,  -1698,  -1759,  -1817,  -1870,  -1919,  -1962,
    -2001,  -2032,  -2057,  -2075,  -2085,  -2087,  -2080,  -2063,  2037,   2000,   1952,   1893,
    1822,   1739,   1644,   1535,   1414,   1280,   1131,   970,    794,    605,    402,    185,
    -45,    -288,   -545,   -814,   -1095,  -1388,  -1692,  -2006,  -2330,  -2663,  -3004,  -3351,
    -3705,  -4063,  -4425,  -4788,  -5153,  -5517,  -5879,  -6237,  -6589,  -6935,  -7271,  -7597,
    -7910,  -8209,  -8491,  -8755,  -8998,  -9219,  -9416,  -9585,  -9727,  -9838,  -9916,  -9959,
    -9966,  -9935,  -9863,  -9750,  -9592,  -9389,  -9139,  -8840,  -8492,  -8092,  -7640,  -7134,
    6574,   5959,   5288,   4561,   3776,   2935,   2037,   1082,   70,     -998,   -2122,  -3300,
    -4533,  -5818,  -7154,  -8540,  -9975,  -11455, -12980, -14548, -16155, -17799, -19478, -21189,
    -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640, -37489, -39336, -41176, -43006,
    -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038,  74992,  74856,  74630,  74313,  73908,  73415,  72835,
    72169,  71420,  70590,  69679,  68692,  67629,  66494,  65290,  64019,  62684,  61289,  59838,
    58333,  56778,  55178,  53534,  51853,  50137,  48390,  46617,  44821,  43006,  41176,  39336,
    37489,  35640,  33791,  31947,  30112,  28289,  26482,  24694,  22929,  21189,  19478,  17799,
    16155,  14548,  12980,  11455,  9975,   8540,   7154,   5818,   4533,   3300,   2122,   998,
    -70,    -1082,  -2037,  -2935,  -3776,  -4561,  -5288,  -5959,  6574,   7134,   7640,   8092,
    8492,   8840,   9139,   9389,   9592,   9750,   9863,   9935,   9966,   9959,   9916,   9838,
    9727,   9585,   9416,   9219,   8998,   8755,   8491,   8209,   7910,   7597,   7271,   6935,
    6589,   6237,   5879,   5517,   5153,   4788,   4425,   4063,   3705,   3351,   3004,   2663,
    2330,   2006,   1692,   1388,   1095,   814,    545,    288,    45,     -185,   -402,   -605,
    -794,   -970,   -1131,  -1280,  -1414,  -1535,  -1644,  -1739,  -1822,  -1893,  -1952,  -2000,
    2037,   2063,   2080,   2087,   2085,   2075,   2057,   2032,   2001,   1962,   1919,   1870,
    1817,   1759,   1698,   1634,   1567,   1498,   1428,   1356,   1283,   1210,   1137,   1064,
    991,    919,    848,    779,    711,    645,    581,    519,    459,    401,    347,    294,
    244,    197,    153,    111,    72,     36,     2,      -29,    -57,    -83,    -106,   -127,
    -146,   -163,   -177,   -189,   -200,   -208,   -215,   -221,   -224,   -227,   -228,   -228,
    -227,   -225,   -222,   -218,   213,    208,    202,    196,    190,    183,    176,    169,
    161,    154,    147,    139,    132,    125,    117,    111,    104,    97,     91,     85,
    79,     73,     68,     63,     58,     53,     49,     45,     41,     38,     35,     31,
    29,     26,     24,     21,     19,     17,     16,     14,     13,     11,     10,     9,
    8,      7,      7,      6,      5,      5,      4,      4,      3,      3,      2,      2,
    2,      2,      1,      1,      1,      1,      1,      1,
};

const AllocationTable& choose_table(const mpeg1_audio* audio) {
    const int rate = samplerates[audio->samplerate_index];
    const int total = bitrates_kbit[audio->bitrate_index];
    const int per_channel = audio->mode == mode_mono ? total : total / 2;
    const TableChoice* chosen = nullptr;
    for (const TableChoice& row : table_choices) {
        if (row.samplerate != rate) continue;
        if (!chosen || per_channel >= row.lowest) chosen = &row;
        if (per_channel <= row.highest) break;
    }
    return allocation_tables[chosen->table - 'a'];
}

// Cosine factors of the transform, 1 / (2cos((2k + 1)π / 2N)) for each size N.
struct TransformFactors {
    float f32[16], f16[8], f8[4], f4[2], f2[1];
    TransformFactors() {
        auto fill = [](float* f, int n) {
            for (int k = 0; k < n / 2; ++k)
                f[k] = static_cast<float>(1.0 / (2.0 * std::cos((2 * k + 1) * M_PI / (2 * n))));
        };
        fill(f32, 32);
        fill(f16, 16);
        fill(f8, 8);
        fill(f4, 4);
        fill(f2, 2);
    }
};

const TransformFactors& factors() {
    static const TransformFactors f;
    return f;
}

// X[m] = Σ x[k] cos((2k + 1)mπ / 2N), by halving: the sums give the even outputs, the scaled
// differences the odd ones.
template <int N> void dct(const float* x, float* X) {
    if constexpr (N == 1) {
        X[0] = x[0];
    } else {
        const TransformFactors& t = factors();
        const float* f = N == 32 ? t.f32 : N == 16 ? t.f16 : N == 8 ? t.f8 : N == 4 ? t.f4 : t.f2;
        float a[N / 2], b[N / 2], A[N / 2], B[N / 2];
        for (int k = 0; k < N / 2; ++k) {
            a[k] = x[k] + x[N - 1 - k];
            b[k] = (x[k] - x[N - 1 - k]) * f[k];
        }
        dct<N / 2>(a, A);
        dct<N / 2>(b, B);
        for (int m = 0; m < N / 2; ++m) {
            X[2 * m] = A[m];
            X[2 * m + 1] = B[m] + (m + 1 < N / 2 ? B[m + 1] : 0.0f);
        }
    }
}

const mpeg1_quant_spec* read_allocation(mpeg1_audio* audio, const SubbandEntry& entry) {
    const int value = static_cast<int>(mpeg1_bits_read(audio->reader, entry.width));
    const int c = entry.quant_class[value];
    return c < 0 ? nullptr : &quant_classes[c];
}

// The three codes of one subband and part.
void read_codes(mpeg1_audio* audio, const mpeg1_quant_spec* q, int codes[3]) {
    if (!q) {
        codes[0] = codes[1] = codes[2] = -1;
        return;
    }
    if (q->group) {
        int code = static_cast<int>(mpeg1_bits_read(audio->reader, q->bits));
        codes[0] = code % q->levels;
        code /= q->levels;
        codes[1] = code % q->levels;
        codes[2] = code / q->levels;
    } else {
        for (int i = 0; i < 3; ++i)
            codes[i] = static_cast<int>(mpeg1_bits_read(audio->reader, q->bits));
    }
}

// Requantisation as the standard gives it, s'' = C × (s''' + D), is for code c of a class with
// L levels the value (2c + 1 - L) / L, which the scale factor then multiplies.
void dequantise(const mpeg1_quant_spec* q, const int codes[3], int scale_index, int* out) {
    if (!q) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const std::int64_t sf = scale_factors()[scale_index & 63];
    const std::int64_t levels = q->levels;
    // sf has 40 fraction bits and the sample 28: divide by L × 2^12, to the nearest.
    const std::int64_t divisor = levels << (40 - sample_fraction_bits);
    for (int i = 0; i < 3; ++i) {
        const std::int64_t scaled = (2 * std::int64_t{codes[i]} + 1 - levels) * sf;
        out[i] =
            static_cast<int>((scaled >= 0 ? scaled + divisor / 2 : scaled - divisor / 2) / divisor);
    }
}

void synthesise(mpeg1_audio* audio, int channel, const float* subband_samples, float* out) {
    float* v = audio->V[channel];
    mpeg1_audio_matrix(subband_samples, v + audio->v_pos);
    const int p = audio->v_pos;
    float* U = audio->U;
    for (int j = 0; j < 32; ++j)
        U[j] = 0;
    const float* d = audio->D;
    int wi = 512 - p / 2, ri = (p % 128) / 2;
    for (int m = 0; m < 8; ++m, wi += 64, ri += 128)
        for (int j = 0; j < 32; ++j)
            U[j] += d[wi + j] * v[ri + j];
    wi = 544 - p / 2;
    ri = 96 - (p % 128) / 2;
    for (int m = 0; m < 8; ++m, wi += 64, ri += 128)
        for (int j = 0; j < 32; ++j)
            U[j] += d[wi + j] * v[ri + j];
    for (int j = 0; j < 32; ++j)
        out[j] = U[j] * output_scale;
}

void read_frame(mpeg1_audio* audio) {
    mpeg1_bits* reader = audio->reader;
    const AllocationTable& table = choose_table(audio);
    const int limit = table.limit;
    const int bound = audio->bound < limit ? audio->bound : limit;
    const bool mono = audio->mode == mode_mono;
    const int channels = mono ? 1 : 2;

    for (int sb = 0; sb < bound; ++sb)
        for (int ch = 0; ch < 2; ++ch)
            audio->allocation[ch][sb] = read_allocation(audio, table.entries[sb]);
    for (int sb = bound; sb < limit; ++sb)
        audio->allocation[0][sb] = audio->allocation[1][sb] =
            read_allocation(audio, table.entries[sb]);
    for (int sb = limit; sb < subbands; ++sb)
        audio->allocation[0][sb] = audio->allocation[1][sb] = nullptr;

    for (int sb = 0; sb < limit; ++sb) {
        for (int ch = 0; ch < channels; ++ch)
            if (audio->allocation[ch][sb])
                audio->scale_factor_info[ch][sb] =
                    static_cast<std::uint8_t>(mpeg1_bits_read(reader, 2));
        if (mono) audio->scale_factor_info[1][sb] = audio->scale_factor_info[0][sb];
    }
    for (int sb = 0; sb < limit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (!audio->allocation[ch][sb]) continue;
            int* sf = audio->scale_factor[ch][sb];
            auto next = [&] { return static_cast<int>(mpeg1_bits_read(reader, 6)); };
            switch (audio->scale_factor_info[ch][sb]) {
            case 0:
                sf[0] = next();
                sf[1] = next();
                sf[2] = next();
                break;
            case 1:
                sf[0] = sf[1] = next();
                sf[2] = next();
                break;
            case 2: sf[0] = sf[1] = sf[2] = next(); break;
            default:
                sf[0] = next();
                sf[1] = sf[2] = next();
                break;
            }
        }
        if (mono)
            std::memcpy(audio->scale_factor[1][sb], audio->scale_factor[0][sb], sizeof(int) * 3);
    }

    float subband_samples[2][3][subbands];
    for (int part = 0; part < 3; ++part) {
        for (int granule = 0; granule < 4; ++granule) {
            int codes[3];
            for (int sb = 0; sb < bound; ++sb) {
                for (int ch = 0; ch < 2; ++ch) {
                    read_codes(audio, audio->allocation[ch][sb], codes);
                    dequantise(audio->allocation[ch][sb], codes, audio->scale_factor[ch][sb][part],
                               audio->sample[ch][sb]);
                }
            }
            for (int sb = bound; sb < limit; ++sb) {
                read_codes(audio, audio->allocation[0][sb], codes);
                for (int ch = 0; ch < 2; ++ch)
                    dequantise(audio->allocation[ch][sb], codes, audio->scale_factor[ch][sb][part],
                               audio->sample[ch][sb]);
            }
            for (int sb = limit; sb < subbands; ++sb)
                for (int ch = 0; ch < 2; ++ch)
                    audio->sample[ch][sb][0] = audio->sample[ch][sb][1] = audio->sample[ch][sb][2] =
                        0;

            for (int ch = 0; ch < 2; ++ch)
                for (int sb = 0; sb < subbands; ++sb)
                    for (int s = 0; s < 3; ++s)
                        subband_samples[ch][s][sb] = static_cast<float>(audio->sample[ch][sb][s]);
            for (int s = 0; s < 3; ++s) {
                audio->v_pos = (audio->v_pos - 64) & (ring_size - 1);
                const int at = ((4 * part + granule) * 3 + s) * 32;
                synthesise(audio, 0, subband_samples[0][s], audio->samples.left + at);
                // Both channels of a mono stream carry the same samples: the right one is a copy.
                if (mono)
                    std::memcpy(audio->samples.right + at, audio->samples.left + at,
                                sizeof(float) * 32);
                else
                    synthesise(audio, 1, subband_samples[1][s], audio->samples.right + at);
            }
        }
    }
    mpeg1_bits_align(reader);
}

// Finds a byte 0xFF followed by 0xFC or 0xFD (sync, MPEG-1, layer II) in the loaded bytes and
// stands behind its 11 sync bits.
bool find_sync(mpeg1_bits* reader) {
    mpeg1_bits_align(reader);
    const std::uint8_t* b = reader->bytes;
    for (std::uint64_t p = reader->bit_index / 8; p + 1 < reader->length; ++p) {
        if (b[p] == 0xFF && (b[p + 1] == 0xFC || b[p + 1] == 0xFD)) {
            reader->bit_index = p * 8 + 11;
            return true;
        }
    }
    // The last byte may still begin a sync word once more data comes.
    if (reader->length > 0) reader->bit_index = (reader->length - 1) * 8;
    return false;
}

} // namespace

void mpeg1_audio_matrix(const float* s, float* v) {
    float X[32];
    dct<32>(s, X);
    for (int i = 0; i < 16; ++i)
        v[i] = X[16 + i];
    v[16] = 0;
    for (int i = 17; i < 48; ++i)
        v[i] = -X[48 - i];
    for (int i = 48; i < 64; ++i)
        v[i] = -X[i - 48];
}

int mpeg1_audio_read_header(mpeg1_audio* audio) {
    mpeg1_bits* reader = audio->reader;
    if (!mpeg1_bits_available(reader, header_bits)) return 0;
    mpeg1_bits_skip_equal_bytes(reader, 0);
    if (!mpeg1_bits_available(reader, header_bits)) return 0;
    const std::uint64_t start = reader->bit_index;
    if (mpeg1_bits_read(reader, 11) != sync_word) {
        reader->bit_index = start + 8;
        if (!find_sync(reader)) return 0;
    }
    const std::uint64_t header_position = mpeg1_bits_stream_position(reader) - 1;
    if (!mpeg1_bits_available(reader, header_bits - 11)) return 0;
    audio->version = static_cast<int>(mpeg1_bits_read(reader, 2));
    audio->layer = static_cast<int>(mpeg1_bits_read(reader, 2));
    const int protection = static_cast<int>(mpeg1_bits_read(reader, 1));
    if (audio->version != version_mpeg1 || audio->layer != layer_two) return 0;
    const int bitrate_index = static_cast<int>(mpeg1_bits_read(reader, 4));
    if (bitrate_index < 1 || bitrate_index > 14) return 0;
    const int samplerate_index = static_cast<int>(mpeg1_bits_read(reader, 2));
    if (samplerate_index == 3) return 0;
    const int padding = static_cast<int>(mpeg1_bits_read(reader, 1));
    mpeg1_bits_skip(reader, 1);
    const int mode = static_cast<int>(mpeg1_bits_read(reader, 2));
    // The bit rate may change from frame to frame (variable-rate streams), and an encoder may
    // choose between stereo and joint stereo for each frame; the sample rate and the number of
    // channels stay those of the first frame.
    if (audio->has_header &&
        (samplerate_index != audio->samplerate_index || mode_kind(mode) != mode_kind(audio->mode)))
        return 0;
    audio->bitrate_index = bitrate_index - 1;
    audio->samplerate_index = samplerate_index;
    audio->mode = mode;
    audio->has_header = 1;
    if (mode == mode_joint_stereo) {
        audio->bound = 4 * static_cast<int>(mpeg1_bits_read(reader, 2)) + 4;
    } else {
        mpeg1_bits_skip(reader, 2);
        audio->bound = mode == mode_mono ? 0 : subbands;
    }
    mpeg1_bits_skip(reader, 4);
    if (protection == 0) mpeg1_bits_skip(reader, 16);
    const int size =
        padding + bitrates_kbit[bitrate_index - 1] * 144000 / samplerates[samplerate_index];
    audio->frame_stamp = NAN;
    mpeg1_stamps_take(&reader->stamps, header_position, &audio->frame_stamp);
    audio->frame_end = header_position + static_cast<std::uint64_t>(size);
    return size - (protection == 0 ? 6 : 4);
}

mpeg1_audio* mpeg1_audio_new(mpeg1_bits* reader, bool destroy_reader) {
    auto* audio = static_cast<mpeg1_audio*>(std::calloc(1, sizeof(mpeg1_audio)));
    if (!audio) return nullptr;
    audio->reader = reader;
    audio->destroy_reader = destroy_reader;
    audio->samples.count = mpeg1_samples_per_frame;
    audio->samplerate_index = 3;
    audio->frame_stamp = NAN;
    audio->starting = 1;
    for (int i = 0; i < 512; ++i)
        audio->D[i] = audio->D[i + 512] = static_cast<float>(window_d_65536[i]) / 2.0f;
    audio->next_frame_size = mpeg1_audio_read_header(audio);
    return audio;
}

void mpeg1_audio_free(mpeg1_audio* audio) {
    if (!audio) return;
    if (audio->destroy_reader) mpeg1_bits_free(audio->reader);
    std::free(audio);
}

bool mpeg1_audio_has_header(mpeg1_audio* audio) {
    if (audio->has_header) return true;
    audio->next_frame_size = mpeg1_audio_read_header(audio);
    return audio->has_header;
}

int mpeg1_audio_samplerate(mpeg1_audio* audio) {
    return mpeg1_audio_has_header(audio) ? samplerates[audio->samplerate_index] : 0;
}

double mpeg1_audio_time(const mpeg1_audio* audio) {
    return audio->time;
}

void mpeg1_audio_set_time(mpeg1_audio* audio, double seconds) {
    // As for pictures: the time stamp names the nearest sample, and the clock goes on from it.
    if (!audio->has_header) {
        audio->time = seconds;
        audio->samples_decoded = 0;
        audio->starting = 1;
        return;
    }
    const double rate = samplerates[audio->samplerate_index];
    audio->samples_decoded = mpeg1_whole(std::round(rate * seconds));
    audio->time = static_cast<double>(audio->samples_decoded) / rate;
    audio->starting = 1;
}

void mpeg1_audio_rewind(mpeg1_audio* audio) {
    mpeg1_bits_rewind(audio->reader);
    audio->time = 0;
    audio->samples_decoded = 0;
    audio->next_frame_size = 0;
    audio->starting = 1;
}

bool mpeg1_audio_at_end(const mpeg1_audio* audio) {
    return mpeg1_bits_at_end(audio->reader);
}

mpeg1_samples* mpeg1_audio_next_samples(mpeg1_audio* audio) {
    // A failed header read always moves on, so the search goes on through damage, ancillary
    // data and frames of another kind until a frame is found or the data runs out.
    while (audio->next_frame_size == 0) {
        if (!mpeg1_bits_available(audio->reader, header_bits)) return nullptr;
        audio->next_frame_size = mpeg1_audio_read_header(audio);
    }
    if (!mpeg1_bits_available(audio->reader,
                              static_cast<std::uint64_t>(audio->next_frame_size) * 8))
        return nullptr;
    read_frame(audio);
    // The next frame begins where this one ends, behind any ancillary data.
    mpeg1_bits* reader = audio->reader;
    if (audio->frame_end >= reader->dropped && audio->frame_end <= mpeg1_bits_stream_end(reader))
        reader->bit_index = (audio->frame_end - reader->dropped) * 8;
    const double rate = samplerates[audio->samplerate_index];
    // A stamp well ahead of the count shows sound that was lost or that starts late: the
    // frame plays at its stamp. Within half a frame, the stamp's rounding to its clock ticks is
    // all there is, and the count goes on.
    if (!std::isnan(audio->frame_stamp)) {
        const std::int64_t stamped = mpeg1_whole(std::round(rate * audio->frame_stamp));
        const std::int64_t ahead = stamped - audio->samples_decoded;
        const std::int64_t limit = mpeg1_whole(rate * mpeg1_longest_gap);
        if (audio->starting ? ahead >= -limit && ahead <= limit
                            : ahead > mpeg1_samples_per_frame / 2 && ahead <= limit) {
            audio->samples_decoded = stamped;
            audio->time = static_cast<double>(stamped) / rate;
        }
    }
    audio->starting = 0;
    audio->samples.time = audio->time;
    audio->next_frame_size = 0;
    audio->samples_decoded += mpeg1_samples_per_frame;
    audio->time = static_cast<double>(audio->samples_decoded) / rate;
    return &audio->samples;
}
