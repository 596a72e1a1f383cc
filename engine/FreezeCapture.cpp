/** Capture of the held frame: per-bin phase steps, initial phases and their jitter. */

#include "engine/FreezeEngine.h"
#include "engine/BinPower.h"

#include <algorithm>
#include <cmath>

namespace
{
using zadazor::engine_detail::binPower;

constexpr float pi = 3.1415927f;

/** 256 pi as a float: the phase step of the Nyquist bin, the largest a bin may get. */
constexpr float maxPhaseStep = 804.24774f;

/** Bins on each side of a bin in the neighbourhood that decides how noise-like it is. */
constexpr int flatnessRadius = 6;

/** Largest per-hop jitter of a phase step, in radians. */
constexpr float stepJitter = 0.11f;

/** Seeds of the two jitter sequences; fixed so a capture is reproducible. */
constexpr std::uint32_t phaseSeed = 241;
constexpr std::uint32_t stepSeed = 9931;

} // namespace

float FreezeEngine::jitterHash (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return static_cast<float> (x >> 8) * 0x1p-23f - 1.0f;
}

void FreezeEngine::captureFrame()
{
    std::copy (&liveSpectrum[0][0], &liveSpectrum[0][0] + numChannels * numBins, &capturedSpectrum[0][0]);

    for (int k = 0; k < numBins; ++k)
        capturePower[k] = binPower (capturedSpectrum[1][k]) + binPower (capturedSpectrum[0][k]);

    for (int k = 0; k < numBins; ++k)
    {
        // Phase change since the previous hop, both channels weighted by their power.
        const Complex a0 = capturedSpectrum[0][k], a1 = capturedSpectrum[1][k];
        const Complex b0 = previousSpectrum[0][k], b1 = previousSpectrum[1][k];
        const float zRe = (a1.real() * b1.real() + a1.imag() * b1.imag())
                          + (a0.real() * b0.real() + a0.imag() * b0.imag());
        const float zIm = (a1.imag() * b1.real() - a1.real() * b1.imag())
                          + (a0.imag() * b0.real() - a0.real() * b0.imag());

        const float expected = (static_cast<float> (k * hopSize) * twoPi) * inverseFrameSize;
        const float deviation = std::hypot (zRe, zIm) > 1e-12f
                                    ? std::remainder (std::atan2 (zIm, zRe) - expected, twoPi)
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
                                       0.0f, maxPhaseStep);
    }
}
