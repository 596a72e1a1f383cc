/** The engine's only transform: 2048-point radix-2 decimation in time, unscaled. */

#include "engine/FreezeEngine.h"

#include <utility>

void FreezeEngine::fftInPlace (bool inverse)
{
    for (int k = 0; k < frameSize; ++k)
    {
        const int r = bitReverse[k];
        if (r > k)
            std::swap (fftBuffer[k], fftBuffer[r]);
    }

    const float twiddleSign = inverse ? -1.0f : 1.0f;

    for (int len = 2; len <= frameSize; len *= 2)
    {
        const int half = len / 2;
        const int stride = frameSize / len;

        for (int j = 0; j < half; ++j)
        {
            const float wRe = twiddles[j * stride].real();
            const float wIm = twiddleSign * twiddles[j * stride].imag();

            for (int i = j; i < frameSize; i += len)
            {
                const float bRe = fftBuffer[i + half].real();
                const float bIm = fftBuffer[i + half].imag();
                const float tRe = bRe * wRe - bIm * wIm;
                const float tIm = bRe * wIm + bIm * wRe;
                const float aRe = fftBuffer[i].real();
                const float aIm = fftBuffer[i].imag();
                fftBuffer[i + half] = { aRe - tRe, aIm - tIm };
                fftBuffer[i] = { aRe + tRe, aIm + tIm };
            }
        }
    }
}
