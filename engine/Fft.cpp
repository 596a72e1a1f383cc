/** The engine's only transform: 2048-point radix-2 decimation in time, unscaled. */

#include "engine/FreezeEngine.h"

namespace
{
/** The butterflies of one group: values a[j] and b[j] = a[j + half] with twiddle w[j].
    The four arrays never overlap. */
inline void butterflies (float* __restrict aRe, float* __restrict aIm,
                         float* __restrict bRe, float* __restrict bIm,
                         const float* __restrict wRe, const float* __restrict wIm,
                         int half, float twiddleSign)
{
    for (int j = 0; j < half; ++j)
    {
        const float twRe = wRe[j];
        const float twIm = twiddleSign * wIm[j];
        const float tRe = bRe[j] * twRe - bIm[j] * twIm;
        const float tIm = bRe[j] * twIm + bIm[j] * twRe;
        const float re = aRe[j];
        const float im = aIm[j];
        bRe[j] = re - tRe;
        bIm[j] = im - tIm;
        aRe[j] = re + tRe;
        aIm[j] = im + tIm;
    }
}
} // namespace

void FreezeEngine::fftInPlace (bool inverse)
{
    // The bit-reversal swaps amount to reading each value from its reversed index, which
    // also splits the buffer into its real and imaginary parts.
    for (int k = 0; k < frameSize; ++k)
    {
        fftRe[k] = fftBuffer[bitReverse[k]].real();
        fftIm[k] = fftBuffer[bitReverse[k]].imag();
    }

    // Negating the imaginary part is exact either way; inverse uses conjugate twiddles.
    const float twiddleSign = inverse ? -1.0f : 1.0f;

    // Butterflies of one stage touch disjoint pairs, so running each group of 2 * half
    // values with all its twiddles innermost gives the same bits as running each
    // twiddle's butterflies innermost, while reading memory contiguously.
    for (int half = 1; half < frameSize; half *= 2)
    {
        for (int start = 0; start < frameSize; start += 2 * half)
            butterflies (fftRe + start, fftIm + start, fftRe + start + half, fftIm + start + half,
                         stageTwiddleRe + half, stageTwiddleIm + half, half, twiddleSign);
    }

    for (int k = 0; k < frameSize; ++k)
        fftBuffer[k] = { fftRe[k], fftIm[k] };
}
