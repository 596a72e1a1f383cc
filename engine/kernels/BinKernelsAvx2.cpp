/*
 * Instantiates the shared bin passes for AVX2 float and double lanes.
 */
#include "engine/kernels/BinPasses.h"
#include "engine/simd/LanesAvx2.h"

namespace zadazor
{
const BinKernels binKernelsAvx2 = binKernelsOf<LanesAvx2, LanesAvx2Double>();
} // namespace zadazor
