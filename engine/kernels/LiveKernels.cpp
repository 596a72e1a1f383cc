/*
 * Picks the live path's kernel table for a SIMD level, from the plain and SSE2 tables built here
 * and the AVX ones defined elsewhere.
 */
#include "engine/kernels/LiveKernels.h"

#include "engine/kernels/LivePasses.h"

namespace zadazor
{
namespace
{
constexpr LiveKernels plainKernels = liveKernelsOf<LanesPlain>();

#if ZADAZOR_HAVE_SSE2_LANES
constexpr LiveKernels sse2Kernels = liveKernelsOf<LanesSse2>();
#endif
} // namespace

const LiveKernels& liveKernels (SimdLevel level) noexcept
{
    switch (usableSimdLevel (level))
    {
#if ZADAZOR_AVX_KERNELS
        case SimdLevel::avx512: return liveKernelsAvx512;
        case SimdLevel::avx2:   return liveKernelsAvx2;
#endif
#if ZADAZOR_HAVE_SSE2_LANES
        case SimdLevel::sse2: return sse2Kernels;
#endif
        // Takes sse2 as well when its case is compiled out.
        default: return plainKernels;
    }
}
} // namespace zadazor
