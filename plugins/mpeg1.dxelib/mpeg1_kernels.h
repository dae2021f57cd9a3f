// The inner arithmetic of the video decoder (the inverse transform with its output, half-pel
// prediction and colour conversion) in plain C++ and in vector forms for the processor's SIMD
// units. Every form gives the same bits as the plain one; the plain one stays the reference
// that the others are tested against, and can be chosen at run time.
#pragma once

#include <cstddef>
#include <cstdint>

struct mpeg1_frame;

enum class mpeg1_arithmetic : int {
    plain, // scalar C++, byte by byte
    sse2,  // 128-bit vectors, which every x86-64 processor has
    avx2,  // 256-bit vectors, where the processor has them
};

// Writes an 8 × 8 block at `out` (rows `stride` apart): the transform of the coefficients
// clamped to 0..255 (intra) or added to the prediction there and clamped (non-intra). The
// coefficients are cleared.
using mpeg1_idct_store = void (*)(std::int32_t* block, std::uint8_t* out, int stride);
// The same for a block whose only coefficient gives the flat value `value`.
using mpeg1_flat_store = void (*)(int value, std::uint8_t* out, int stride);
// An n × n block predicted from `source` into `target`, both planes `stride` wide.
using mpeg1_predict = void (*)(const std::uint8_t* source, std::uint8_t* target, int stride);
using mpeg1_convert = void (*)(const mpeg1_frame* frame, std::uint8_t* dest, std::size_t stride);

struct mpeg1_kernels {
    mpeg1_arithmetic arithmetic;
    mpeg1_idct_store idct_put, idct_add;
    mpeg1_flat_store flat_put, flat_add;
    // [0] 16 × 16 luma, [1] 8 × 8 chroma; then copy or average into the target; then the
    // half-sample case: 0 none, 1 horizontal, 2 vertical, 3 both.
    mpeg1_predict predict[2][2][4];
    // The layouts R G B, B G R, R G B A, B G R A, A R G B, A B G R.
    mpeg1_convert convert[6];
};

// The prediction and conversion entries of a table of kernels, from the function templates
// `predict<N, Average, Half>` where the table is defined and the conversion template named
// (as `convert<R, G, B, Bytes>`).
#define MPEG1_PREDICT_AND_CONVERT(convert)                                                         \
    {{{predict<16, false, 0>, predict<16, false, 1>, predict<16, false, 2>,                        \
       predict<16, false, 3>},                                                                     \
      {predict<16, true, 0>, predict<16, true, 1>, predict<16, true, 2>, predict<16, true, 3>}},   \
     {{predict<8, false, 0>, predict<8, false, 1>, predict<8, false, 2>, predict<8, false, 3>},    \
      {predict<8, true, 0>, predict<8, true, 1>, predict<8, true, 2>, predict<8, true, 3>}}},      \
    {                                                                                              \
        convert<0, 1, 2, 3>, convert<2, 1, 0, 3>, convert<0, 1, 2, 4>, convert<2, 1, 0, 4>,        \
            convert<1, 2, 3, 4>, convert<3, 2, 1, 4>                                               \
    }

// The kernels in use: at start the fastest form that this processor runs.
extern const mpeg1_kernels* mpeg1_active_kernels;

bool mpeg1_arithmetic_supported(mpeg1_arithmetic arithmetic);
// Chooses the form of the arithmetic for every decoder of the program (tests and measurements
// do); false, and nothing changes, when the processor lacks it.
bool mpeg1_use_arithmetic(mpeg1_arithmetic arithmetic);
// The fastest form that this processor runs.
mpeg1_arithmetic mpeg1_best_arithmetic();
