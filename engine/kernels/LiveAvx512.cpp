/*
 * Builds the live path's kernel table from the AVX-512 lanes.
 */
#include "engine/kernels/LivePasses.h"
#include "engine/simd/LanesAvx512.h"

namespace zadazor
{
const LiveKernels liveKernelsAvx512 = liveKernelsOf<LanesAvx512>();
} // namespace zadazor
