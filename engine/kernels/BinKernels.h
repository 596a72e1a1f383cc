#pragma once

#include "engine/EngineDimensions.h"
#include "engine/simd/SimdLevel.h"

namespace zadazor
{
/** The blur's running power sums extend this far on both sides of the spectrum (0 before
    it, the total after it), so that the windows of every radius up to maxPaddedRadius read
    the sums of the bins they cover, cut off at the ends, without being clamped themselves. */
inline constexpr int powerPrefixPadding = 20;
inline constexpr int maxPaddedRadius = powerPrefixPadding - 2;

/** What the blur's vector kernel needs of one blur: the running power sums of the spectrum
    it reads (padded) and the shape of its windows. */
struct BlurShape
{
    const double* powerPrefix;
    int radius;
    float frac;
    float amount;
};

/** The held resynthesis keeps its rotated bins with room past the Nyquist bin: the widest
    vector (16 lanes) reads its source bins from a window of twice its width. */
inline constexpr int rotatedBinsSize = numBins + 32;

/** Ratios below this take the plain transposition: a vector's source bins could then spread
    beyond the window it reads them from. */
inline constexpr float lowestVectorRatio = 0.5f;

/**
    The per-bin work of the blur and of the held resynthesis at one vector width. Each kernel
    gives exactly the bits of its plain form at every width: the same IEEE operations per
    bin, in the same order.
*/
struct BinKernels
{
    /** rotors[k] = cosSin (thetas[k]) for k = 0 .. count - 1. */
    void (*cosSin) (const float* thetas, Complex* rotors, int count) noexcept;

    /** phases[k] = wrapPhase (ratio * steps[k] + phases[k]) for k = 0 .. count - 1. */
    void (*advancePhases) (float* phases, const float* steps, float ratio, int count) noexcept;

    /** blurBin for the bins first .. end - 1 of in, into the same bins of out, for a radius
        from 0 to maxPaddedRadius. Returns the bin it stopped at; the caller blurs the rest one at
        a time. */
    int (*blurBins) (const BlurShape& shape, const Complex* in, Complex* out, int first, int end) noexcept;

    /** source[k] = bins[k] x rotors[k] for k = 1 .. nyquistBin - 1, kept as its real and
        imaginary parts (rotatedBinsSize floats each), and target[k] for the same k read from
        source at k / ratio by linear interpolation, times gain, or 0 where that position is not
        below nyquistBin. Entries 0 and nyquistBin of both are set to 0. The ratio must be at
        least lowestVectorRatio, except for the plain kernel. */
    void (*rotateAndTranspose) (const Complex* bins, const Complex* rotors, float* sourceRe, float* sourceIm,
                                Complex* target, float ratio, float gain) noexcept;
};

/** The kernels that run at `level`, which must be usable on this CPU. */
const BinKernels& binKernels (SimdLevel level) noexcept;

/** Each width's kernels, defined by the file compiled for its instruction set. */
extern const BinKernels binKernelsPlain;
extern const BinKernels binKernelsSse2;
extern const BinKernels binKernelsAvx2;
extern const BinKernels binKernelsAvx512;
} // namespace zadazor
