/*
 * Instantiates the live passes for AVX-512 lanes as a static table, so the returned reference
 * stays valid.
 */
#include "engine/LivePasses.h"
#include "engine/simd/LanesAvx512.h"

namespace zadazor
{
const LiveKernels& liveKernelsAvx512() noexcept
{
    static constexpr LiveKernels kernels = liveKernelsOf<LanesAvx512>();
    return kernels;
}
} // namespace zadazor
