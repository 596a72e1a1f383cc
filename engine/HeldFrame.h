#pragma once

#include "engine/EngineDimensions.h"
#include "engine/HeldSound.h"
#include "engine/kernels/BinKernels.h"
#include "engine/simd/SimdLevel.h"
#include "engine/SpectralBlur.h"

#include <cstdint>

namespace zadazor
{
/**
    The held frame: the stereo frame taken when a freeze is captured, each bin's measured
    phase advance per hop and running phase, and the held spectrum resynthesised from them
    at every hop, transposed and blurred.

    Both channels share one phase per bin and the blur keeps each bin's phase, so the
    phase difference between the channels stays as captured: the stereo image holds.

    The captured frame does not change while it is held, so its running power sums are taken
    once per capture, and its blurred bins are kept for as long as the blur amount stays the
    same; the results are those of blurring it afresh at every hop.
*/
class HeldFrame
{
public:
    /** The per-bin work runs at `level`, or the widest level this CPU supports below it;
        every level gives the same bits. */
    explicit HeldFrame (SimdLevel level = widestSimdLevel()) noexcept;

    HeldFrame (const HeldFrame&) = delete;
    HeldFrame& operator= (const HeldFrame&) = delete;

    /** Takes `live` as the held frame and measures, against the analysis one hop earlier,
        each bin's phase advance per hop; noise-like neighbourhoods get deterministic jitter
        in their initial phases and steps. */
    void captureFrame (const StereoSpectrum& live, const StereoSpectrum& previous) noexcept;

    /** Takes a held sound copied from an earlier hold, which must be playable, as if it had been
        captured here: the next resynthesis advances its phases and goes on as that hold would. */
    void restore (const HeldSound& sound) noexcept;

    /** Deterministic value in [-1, 1) from a 32-bit seed (lowbias32). */
    static float jitterHash (std::uint32_t x) noexcept;

    /** Produces the held spectrum of this hop: advances every phase by `ratio` times its step
        (unless the frame was captured in this very hop), rotates the captured bins by it,
        blurs them by `blurAmount` and transposes them by `ratio` (0.5 .. 2). A hop that comes
        `interval` samples after the previous one instead of a hop's advances the phases in
        proportion, so that its frame stays in phase with the ones it overlaps. */
    void resynthesiseHeld (float ratio, bool justCaptured, float blurAmount, int interval = hopSize) noexcept;

    /** The held spectrum of the last resynthesis. */
    const StereoSpectrum& spectrum() const noexcept { return heldSpectrum; }

    /** The frame taken at the last capture. */
    const StereoSpectrum& captured() const noexcept { return capturedSpectrum; }

    /** Bin k of channel 1's captured bins after blur and rotation in the last resynthesis: the
        source its transposition read from. */
    Complex lastSource (int k) const noexcept { return { heldSourceRe[k], heldSourceIm[k] }; }

    /** Running phase of each bin, radians in [-pi, pi]. */
    const float* phases() const noexcept { return heldPhase; }

    /** Phase advance per hop of each bin at unison, radians. */
    const float* phaseSteps() const noexcept { return heldPhaseStep; }

    /** |L|^2 + |R|^2 of each bin of the captured frame. */
    const float* powers() const noexcept { return capturePower; }

private:
    /** Takes `frame` as the captured frame, with its running power sums. */
    void takeFrame (const StereoSpectrum& frame) noexcept;

    /** Makes blurredCapture the captured bins blurred by `amount`, unless they already are. */
    void blurCaptured (float amount) noexcept;

    const BinKernels& kernels;
    StereoSpectrum capturedSpectrum {};
    SpectralBlur capturedBlur[numChannels];
    StereoSpectrum blurredCapture {};
    std::uint32_t blurredAmountBits = 0;
    bool blurredCurrent = false;
    StereoSpectrum heldSpectrum {};
    float heldSourceRe[rotatedBinsSize] {};
    float heldSourceIm[rotatedBinsSize] {};
    float heldPhase[numBins] {};
    float heldPhaseStep[numBins] {};
    float capturePower[numBins] {};
    Complex heldRotor[numBins] {};
};
} // namespace zadazor
