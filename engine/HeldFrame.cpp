#include "engine/HeldFrame.h"

#include "engine/maths/Atan2.h"
#include "engine/maths/PhaseWrap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zadazor
{
namespace
{
constexpr float pi = 3.1415927f;

/** Bins on each side of a bin in the neighbourhood that decides how noise-like it is. */
constexpr int flatnessRadius = 6;

/** Largest per-hop jitter of a phase step, in radians. */
constexpr float stepJitter = 0.11f;

/** Seeds of the two jitter sequences; fixed so a capture is reproducible. */
constexpr std::uint32_t phaseSeed = 241;
constexpr std::uint32_t stepSeed = 9931;
} // namespace

HeldFrame::HeldFrame (SimdLevel level) noexcept
    : kernels (binKernels (usableSimdLevel (level))),
      capturedBlur { SpectralBlur (level), SpectralBlur (level) }
{
}

float HeldFrame::jitterHash (std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return static_cast<float> (x >> 8) * 0x1p-23f - 1.0f;
}

void HeldFrame::takeFrame (const StereoSpectrum& frame) noexcept
{
    std::copy (&frame[0][0], &frame[0][0] + numChannels * numBins, &capturedSpectrum[0][0]);

    for (int ch = 0; ch < numChannels; ++ch)
        capturedBlur[ch].fillPowerPrefix (capturedSpectrum[ch]);

    blurredCurrent = false;
}

void HeldFrame::captureFrame (const StereoSpectrum& live, const StereoSpectrum& previous) noexcept
{
    takeFrame (live);

    for (int k = 0; k < numBins; ++k)
        capturePower[k] = binPower (capturedSpectrum[1][k]) + binPower (capturedSpectrum[0][k]);

    for (int k = 0; k < numBins; ++k)
    {
        // Phase change since the previous hop, both channels weighted by their power.
        const Complex a0 = capturedSpectrum[0][k], a1 = capturedSpectrum[1][k];
        const Complex b0 = previous[0][k], b1 = previous[1][k];
        const float zRe = (a1.real() * b1.real() + a1.imag() * b1.imag())
                          + (a0.real() * b0.real() + a0.imag() * b0.imag());
        const float zIm = (a1.imag() * b1.real() - a1.real() * b1.imag())
                          + (a0.imag() * b0.real() - a0.real() * b0.imag());

        const float expected = (static_cast<float> (k * hopSize) * twoPi) * inverseFrameSize;
        const float deviation = hypotOf (zRe, zIm) > 1e-12f
                                    ? wrapPhase (atan2Of (zIm, zRe) - expected)
                                    : 0.0f;

        // Noise-like neighbourhoods (many bins of similar power) get jitter so the held
        // sound does not ring with a static phase pattern; lone peaks get none.
        const int lo = std::max (k - flatnessRadius, 0);
        const int hi = std::min (k + flatnessRadius, nyquistBin);
        float sum = 0.0f;
        float loudest = 1e-20f;

        for (int b = lo; b <= hi; ++b)
        {
            sum = sum + capturePower[b];
            if (capturePower[b] > loudest)
                loudest = capturePower[b];
        }

        const float q = std::clamp ((sum / loudest - 2.0f) / 5.0f, 0.0f, 1.0f);

        heldPhase[k] = jitterHash (static_cast<std::uint32_t> (k) + phaseSeed) * (q * pi);
        heldPhaseStep[k] = std::clamp (jitterHash (static_cast<std::uint32_t> (k) + stepSeed) * (q * stepJitter)
                                           + deviation + expected,
                                       0.0f, HeldSound::maxPhaseStep);
    }
}

void HeldFrame::restore (const HeldSound& sound) noexcept
{
    takeFrame (sound.captured);
    std::copy (sound.powers, sound.powers + numBins, capturePower);
    std::copy (sound.phaseSteps, sound.phaseSteps + numBins, heldPhaseStep);
    std::copy (sound.phases, sound.phases + numBins, heldPhase);
}

void HeldFrame::blurCaptured (float amount) noexcept
{
    std::uint32_t amountBits;
    std::memcpy (&amountBits, &amount, sizeof amountBits);

    if (blurredCurrent && amountBits == blurredAmountBits)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (amount < SpectralBlur::threshold)
            std::copy (capturedSpectrum[ch] + 1, capturedSpectrum[ch] + nyquistBin, blurredCapture[ch] + 1);
        else
            capturedBlur[ch].blurBins (capturedSpectrum[ch], blurredCapture[ch], 1, nyquistBin, amount);
    }

    blurredAmountBits = amountBits;
    blurredCurrent = true;
}

void HeldFrame::resynthesiseHeld (float ratio, bool justCaptured, float blurAmount, int interval) noexcept
{
    // Phases advance by ratio times the measured step, which keeps them consistent with
    // the transposition; the wrap keeps them bounded however long we hold.
    const float advance = interval == hopSize ? ratio : ratio * (static_cast<float> (interval) / static_cast<float> (hopSize));

    if (! justCaptured)
        kernels.advancePhases (heldPhase, heldPhaseStep, advance, numBins);

    kernels.cosSin (heldPhase, heldRotor, numBins);
    blurCaptured (blurAmount);

    // Transposition spreads or squeezes the bins; this gain keeps the power constant.
    const float gain = 1.0f / std::sqrt (ratio);
    const BinKernels& transposing = ratio >= lowestVectorRatio ? kernels : binKernelsPlain;

    for (int ch = 0; ch < numChannels; ++ch)
        transposing.rotateAndTranspose (blurredCapture[ch], heldRotor, heldSourceRe, heldSourceIm, heldSpectrum[ch],
                                        ratio, gain);
}
} // namespace zadazor
