#include "engine/Transform.h"

#include "engine/kernels/TransformKernels.h"
#include "engine/kernels/TransformPasses.h"
#include "engine/maths/SinCos.h"
#include "engine/simd/Lanes.h"

namespace zadazor
{
void fftPlain (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept
{
    runTransform<LanesPlain> (interleaved, re, im, tables, sign);
}

#if ZADAZOR_HAVE_SSE2_LANES
void fftSse2 (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept
{
    runTransform<LanesSse2> (interleaved, re, im, tables, sign);
}
#endif

FftKernel fftKernel (SimdLevel level) noexcept
{
    switch (level)
    {
#if ZADAZOR_AVX_KERNELS
        case SimdLevel::avx512: return &fftAvx512;
        case SimdLevel::avx2:   return &fftAvx2;
#endif
#if ZADAZOR_HAVE_SSE2_LANES
        case SimdLevel::sse2: return &fftSse2;
#endif
        default: return &fftPlain;
    }
}

Transform::Transform (SimdLevel requested) noexcept
    : level (usableSimdLevel (requested)),
      kernel (fftKernel (level))
{
    // The permutation comes from a counter incremented in reversed bit order, so no
    // index is ever reversed bit by bit.
    std::int32_t reversed = 0;

    for (int i = 0; i < frameSize; ++i)
    {
        bitReverse[i] = reversed;

        for (std::int32_t bit = frameSize / 2; bit > 0; bit >>= 1)
        {
            reversed ^= bit;
            if ((reversed & bit) != 0)
                break;
        }

        // Periodic Hann (denominator frameSize, not frameSize - 1) so that eight
        // overlapping squared windows sum to exactly 3.
        window[i] = 0.5f - 0.5f * cosSinFullTurn ((static_cast<float> (i) * twoPi) * inverseFrameSize).real();
    }

    for (int j = 0; j < frameSize / 2; ++j)
    {
        const float angle = (static_cast<float> (j) * -twoPi) * inverseFrameSize;
        twiddles[j] = cosSinFullTurn (angle);
    }

    for (int half = 1; half < frameSize; half *= 2)
    {
        const int stride = frameSize / (2 * half);

        for (int j = 0; j < half; ++j)
        {
            stageTwiddleRe[half + j] = twiddles[j * stride].real();
            stageTwiddleIm[half + j] = twiddles[j * stride].imag();
        }
    }
}

void Transform::fftInPlace (bool inverse) noexcept
{
    // Negating the imaginary part is exact either way; inverse uses conjugate twiddles.
    const float sign = inverse ? -1.0f : 1.0f;
    const FftTables tables { bitReverse, stageTwiddleRe, stageTwiddleIm };
    auto* const interleaved = reinterpret_cast<float*> (fftBuffer);

    kernel (interleaved, fftRe, fftIm, tables, sign);
}

} // namespace zadazor
