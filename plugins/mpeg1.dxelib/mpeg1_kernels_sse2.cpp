// The decoder's inner arithmetic in 128-bit vectors, which every x86-64 processor has. Each
// kernel computes exactly what its plain form in mpeg1_kernels.cpp computes.
#if defined(__x86_64__)

#include "mpeg1_kernels_vector.h"

using namespace mpeg1_vector;

extern const mpeg1_kernels mpeg1_sse2_kernels =
    MPEG1_VECTOR_KERNELS(mpeg1_arithmetic::sse2, idct_store, convert);

#endif
