/** Construction (zeroed state, transform tables) and reset of the engine. */

#include "engine/FreezeEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
template <typename T, std::size_t N>
void zero (T (&array)[N])
{
    std::fill (std::begin (array), std::end (array), T {});
}

template <typename T, std::size_t N, std::size_t M>
void zero (T (&array)[N][M])
{
    for (auto& row : array)
        zero (row);
}

void zero (std::atomic<float>* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i].store (0.0f, std::memory_order_relaxed);
}
} // namespace

FreezeEngine::FreezeEngine()
{
    zero (liveLevels, numBands);
    zero (heldLevels, numBands);
    status.store (Ready, std::memory_order_relaxed);
    zero (inputRing);
    zero (outputRing);
    zero (window);
    zero (bitReverse);
    zero (twiddles);
    zero (fftBuffer);
    zero (fftRe);
    zero (fftIm);
    zero (liveSpectrum);
    zero (previousSpectrum);
    zero (capturedSpectrum);
    zero (heldSpectrum);
    zero (heldSource);
    zero (heldPhase);
    zero (heldPhaseStep);
    zero (capturePower);
    zero (heldRotor);
    zero (powerPrefix);
    zero (bandStart);
    zero (bandEnd);
    writePos = 0;
    filled = 0;
    freezeOn = false;
    capturePending = false;
    heldAmount = 0.0f;
    heldStep = 0.1f;
    mixCoeff = 0.0f;
    hopCoeff = 0.0f;
    shiftCurrent = shiftTarget = 0.0f;
    blurCurrent = blurTarget = 0.0f;
    mixCurrent = mixTarget = 0.0f;

    buildTransformTables();
    buildBandTable();
}

void FreezeEngine::buildTransformTables()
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
        window[i] = 0.5f - 0.5f * std::cos ((static_cast<float> (i) * twoPi) * inverseFrameSize);
    }

    for (int j = 0; j < frameSize / 2; ++j)
    {
        const float angle = (static_cast<float> (j) * -twoPi) * inverseFrameSize;
        twiddles[j] = { std::cos (angle), std::sin (angle) };
    }

    stageTwiddleRe[0] = stageTwiddleIm[0] = 0.0f;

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

void FreezeEngine::reset (double sampleRate, float shift, float blur, float mix)
{
    // Written as a comparison so that a NaN rate also falls back to 1 Hz.
    const auto rate = static_cast<float> (sampleRate > 1.0 ? sampleRate : 1.0);

    mixCoeff = 1.0f - std::exp (-1.0f / (rate * 0.018f));
    hopCoeff = 1.0f - std::exp (-static_cast<float> (hopSize) / (rate * 0.045f));
    heldStep = static_cast<float> (hopSize) / (rate * 0.05f);

    zero (inputRing);
    zero (outputRing);
    zero (previousSpectrum);

    writePos = 0;
    filled = 0;
    heldAmount = 0.0f;
    freezeOn = false;
    capturePending = false;

    shiftTarget = shiftCurrent = shift;
    blurTarget = blurCurrent = blur;
    mixTarget = mixCurrent = mix;

    zero (liveLevels, numBands);
    zero (heldLevels, numBands);
    status.store (Ready, std::memory_order_relaxed);
}
