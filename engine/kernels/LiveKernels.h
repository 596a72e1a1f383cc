#pragma once

#include "engine/simd/SimdLevel.h"

#include <cstdint>

namespace zadazor
{
/**
    The per-sample and per-bin loops of the live path at one vector width: the sample
    stream's, the analysis' and synthesis' spectrum steps and the display levels'. Spectra
    are passed as interleaved (re, im) floats. Every width gives the bits of the one-value-
    at-a-time loop, lane by lane the same IEEE operations in the same order.
*/
struct LiveKernels
{
    /** frame[2i] = ring[i] * window[i] and frame[2i + 1] = 0 for i < count. */
    void (*windowRun) (const float* ring, const float* window, float* frame, int count) noexcept;

    /** ring[i] += (window[i] * frame[2i]) * scale for i < count. */
    void (*overlapAddRun) (float* ring, const float* window, const float* frame, float scale, int count) noexcept;

    /** For i < count: samples[i] = dry + (wet - dry) * mix[i] with dry = input[i] and
        wet = output[i], then input[i] = the sample if finite (else 0) held within
        -bound .. bound, and output[i] = 0. */
    void (*exchangeRun) (float* input, float* output, float* samples, const float* mix, float bound, int count) noexcept;

    /** The bins of a half spectrum in centred form (odd bins negated) into live, after
        moving live's old contents to previous. */
    void (*centre) (const float* bins, float* live, float* previous) noexcept;

    /** The blend of the half spectrum staged in bins (scaled by 1 - w when liveSounds) and
        held (scaled by w, added when heldSounds), out of centred form, then the whole
        spectrum of a real frame: imaginary parts of bins 0 and nyquist zeroed and bins
        above nyquist the conjugates of those below. */
    void (*synthesise) (float* bins, const float* held, float w, bool liveSounds, bool heldSounds) noexcept;

    /** For each band, the largest of 0 and the bins' powers 0.5 (|left|^2 + |right|^2) over
        bins starts[k] .. ends[k] - 1; powers is numBins floats of work space. */
    void (*bandPeaks) (const float* left, const float* right, float* powers,
                       const std::int32_t* starts, const std::int32_t* ends, float* peaks) noexcept;

    /** logs[k] = log10Of (values[k]) for k < count. */
    void (*log10Run) (const float* values, float* logs, int count) noexcept;
};

/** The kernels at `level`, or the widest this CPU supports below it. */
const LiveKernels& liveKernels (SimdLevel level) noexcept;

/** Each width's kernels, defined by the file compiled for its instruction set. */
extern const LiveKernels liveKernelsAvx2;
extern const LiveKernels liveKernelsAvx512;
} // namespace zadazor
