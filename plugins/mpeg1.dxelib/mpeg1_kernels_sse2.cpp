// The decoder's inner arithmetic in 128-bit vectors, which every x86-64 processor has. Each
// kernel computes exactly what its plain form in mpeg1_kernels.cpp computes.
#if defined(__x86_64__)

#include "mpeg1_kernels_vector.h"

using namespace mpeg1_vector;

extern const mpeg1_kernels mpeg1_sse2_kernels = {
    mpeg1_arithmetic::sse2,
    idct_store<false>,
    idct_store<true>,
    flat_store<false>,
    flat_store<true>,
    {{{predict<16, false, 0>, predict<16, false, 1>, predict<16, false, 2>, predict<16, false, 3>},
      {predict<16, true, 0>, predict<16, true, 1>, predict<16, true, 2>, predict<16, true, 3>}},
     {{predict<8, false, 0>, predict<8, false, 1>, predict<8, false, 2>, predict<8, false, 3>},
      {predict<8, true, 0>, predict<8, true, 1>, predict<8, true, 2>, predict<8, true, 3>}}},
    {convert<0, 1, 2, 3>, convert<2, 1, 0, 3>, convert<0, 1, 2, 4>, convert<2, 1, 0, 4>,
     convert<1, 2, 3, 4>, convert<3, 2, 1, 4>},
};

#endif
