/** One STFT hop: analysis, capture, crossfade, live blur, blend and overlap-add. */

#include "engine/FreezeEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
/** 1 / (2048 * 3): the inverse transform's gain times the summed squared windows of
    eight overlapping periodic Hann frames. */
constexpr float synthesisScale = 0.00016276042f;

std::complex<float> centred (std::complex<float> v, int k)
{
    return (k & 1) != 0 ? std::complex<float> { -v.real(), -v.imag() } : v;
}

/** Calls run (ringStart, frameStart, count) for the at most two contiguous runs of ring
    slots that hold frame positions 0 .. 2047, frame position 0 being ring slot start. */
template <typename Run>
void forEachRingRun (int start, Run&& run)
{
    const int untilWrap = FreezeEngine::frameSize - start;
    run (start, 0, untilWrap);
    run (0, untilWrap, start);
}
} // namespace

void FreezeEngine::processHop()
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        forEachRingRun (writePos, [this, ch] (int ringStart, int frameStart, int count)
        {
            const float* const ring = inputRing[ch] + ringStart;
            for (int i = 0; i < count; ++i)
                fftBuffer[frameStart + i] = { ring[i] * window[frameStart + i], 0.0f };
        });

        fftInPlace (false);

        for (int k = 0; k < numBins; ++k)
            liveSpectrum[ch][k] = centred (fftBuffer[k], k);
    }

    computeLevels (liveSpectrum, liveLevels);

    bool justCaptured = false;

    if (capturePending && filled == frameSize)
    {
        captureFrame();
        capturePending = false;
        justCaptured = true;
    }

    std::copy (&liveSpectrum[0][0], &liveSpectrum[0][0] + numChannels * numBins, &previousSpectrum[0][0]);

    shiftCurrent = shiftCurrent + (shiftTarget - shiftCurrent) * hopCoeff;
    blurCurrent = blurCurrent + (blurTarget - blurCurrent) * hopCoeff;

    const bool holding = freezeOn && ! capturePending;
    heldAmount = std::clamp (heldAmount + (holding ? heldStep : -heldStep), 0.0f, 1.0f);

    if (heldAmount > 0.0f)
    {
        resynthesiseHeld (std::exp2 (shiftCurrent / 12.0f), justCaptured);
        computeLevels (heldSpectrum, heldLevels);
    }

    const EngineStatus next = freezeOn ? (capturePending ? WaitingForFrame : Holding)
                                       : (heldAmount > 0.0f ? Releasing : Ready);
    status.store (next, std::memory_order_relaxed);

    const float a = heldAmount;
    const float w = (3.0f - 2.0f * a) * (a * a);
    const bool liveSounds = w < 1.0f;
    const bool heldSounds = heldAmount > 0.0f;
    const bool blurLive = blurCurrent >= blurThreshold;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The live bins are staged in fftBuffer, blurred or not, then blended in place.
        if (liveSounds)
        {
            fillPowerPrefix (liveSpectrum[ch]);

            if (blurLive)
                blurBins (liveSpectrum[ch], fftBuffer, 0, numBins, blurCurrent);
            else
                std::copy (liveSpectrum[ch], liveSpectrum[ch] + numBins, fftBuffer);
        }

        for (int k = 0; k < numBins; ++k)
        {
            Complex v { 0.0f, 0.0f };

            if (liveSounds)
                v = { fftBuffer[k].real() * (1.0f - w), fftBuffer[k].imag() * (1.0f - w) };

            if (heldSounds)
            {
                const Complex held = heldSpectrum[ch][k];
                v = { v.real() + w * held.real(), v.imag() + w * held.imag() };
            }

            fftBuffer[k] = centred (v, k);
        }

        // Rebuild the full spectrum of a real frame from its half spectrum.
        fftBuffer[0].imag (0.0f);
        fftBuffer[nyquistBin].imag (0.0f);

        for (int k = 1; k < nyquistBin; ++k)
            fftBuffer[frameSize - k] = { fftBuffer[k].real(), -fftBuffer[k].imag() };

        fftInPlace (true);

        forEachRingRun (writePos, [this, ch] (int ringStart, int frameStart, int count)
        {
            float* const ring = outputRing[ch] + ringStart;
            for (int i = 0; i < count; ++i)
                ring[i] += (window[frameStart + i] * fftBuffer[frameStart + i].real()) * synthesisScale;
        });
    }
}
