/*
 * Instantiates the live path's shared loops for the AVX2 lanes.
 */
#include "engine/kernels/LivePasses.h"
#include "engine/simd/LanesAvx2.h"

namespace zadazor
{
const LiveKernels liveKernelsAvx2 = liveKernelsOf<LanesAvx2>();
} // namespace zadazor
