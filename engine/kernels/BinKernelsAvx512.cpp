/*
 * Instantiates the shared bin passes for AVX-512 float and double lanes.
 */
#include "engine/kernels/BinPasses.h"
#include "engine/simd/LanesAvx512.h"

namespace zadazor
{
const BinKernels binKernelsAvx512 = binKernelsOf<LanesAvx512, LanesAvx512Double>();
} // namespace zadazor
