/*
 * Maps a SIMD level to its table of bin kernels and defines the plain and, where available, SSE2
 * tables, which all give the same bits.
 */
#include "engine/kernels/BinKernels.h"

#include "engine/kernels/BinPasses.h"
#include "engine/simd/Lanes.h"

namespace zadazor
{
namespace
{
// The plain forms of the functions that have a scalar definition are that definition, one
// bin at a time.
void cosSinEach (const float* thetas, Complex* rotors, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        rotors[k] = cosSin (thetas[k]);
}

void advanceEach (float* phases, const float* steps, float ratio, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        phases[k] = wrapPhase (ratio * steps[k] + phases[k]);
}

int blurNoneAtOnce (const BlurShape&, const Complex*, Complex*, int first, int) noexcept
{
    // No bin is done here: for bins 5 .. 99 this returns 5, so the caller blurs all 95 one at a
    // time.
    return first;
}
} // namespace

const BinKernels binKernelsPlain { &cosSinEach, &advanceEach, &blurNoneAtOnce, &rotateAndTransposeLanes<LanesPlain> };

#if ZADAZOR_HAVE_SSE2_LANES
const BinKernels binKernelsSse2 = binKernelsOf<LanesSse2, LanesSse2Double>();
#endif

const BinKernels& binKernels (SimdLevel level) noexcept
{
    // A level whose case is compiled out gets the plain table, not the next narrower one.
    switch (level)
    {
#if ZADAZOR_AVX_KERNELS
        case SimdLevel::avx512: return binKernelsAvx512;
        case SimdLevel::avx2:   return binKernelsAvx2;
#endif
#if ZADAZOR_HAVE_SSE2_LANES
        case SimdLevel::sse2: return binKernelsSse2;
#endif
        default: return binKernelsPlain;
    }
}
} // namespace zadazor
