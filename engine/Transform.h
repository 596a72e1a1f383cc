#pragma once

#include "engine/EngineDimensions.h"
#include "engine/kernels/TransformKernels.h"
#include "engine/simd/SimdLevel.h"

#include <cstdint>

namespace zadazor
{
/**
    The engine's only transform: an unscaled 2048-point radix-2 decimation-in-time FFT,
    in place on its own buffer, with the periodic Hann window that analysis and synthesis
    apply to its frames.

    The tables are built once at construction. The butterflies run on split real and
    imaginary arrays, as many abreast as the CPU's vectors hold and two stages at a time, yet
    every butterfly performs exactly the operations of the plain stage-by-stage order, so
    the results are the same bits as the textbook transform at every vector width.
*/
class Transform
{
public:
    /** Builds the window, the bit-reversal permutation and the twiddle factors; the
        butterflies run at `level`, or the widest level this CPU supports below it. */
    explicit Transform (SimdLevel level = widestSimdLevel()) noexcept;

    Transform (const Transform&) = delete;
    Transform& operator= (const Transform&) = delete;

    /** Transforms buffer() in place; the inverse uses the conjugate twiddles and is
        unscaled too. */
    void fftInPlace (bool inverse) noexcept;

    /** The vector width the butterflies run at. */
    SimdLevel simdLevel() const noexcept { return level; }

    /** The frameSize complex values the next fftInPlace works on. */
    Complex* buffer() noexcept { return fftBuffer; }
    const Complex* buffer() const noexcept { return fftBuffer; }

    /** Periodic Hann window, 0.5 - 0.5 cos (2 pi i / frameSize), frameSize values. */
    const float* hannWindow() const noexcept { return window; }

    /** bitReverse[i] is i with its 11 bits reversed, frameSize values. */
    const std::int32_t* bitReversal() const noexcept { return bitReverse; }

    /** e^(-2 pi i j / frameSize) for j = 0 .. frameSize / 2 - 1. */
    const Complex* twiddleFactors() const noexcept { return twiddles; }

private:
    SimdLevel level;
    FftKernel kernel;
    alignas (64) float window[frameSize] {};
    std::int32_t bitReverse[frameSize] {};
    Complex twiddles[frameSize / 2] {};
    alignas (64) Complex fftBuffer[frameSize] {};

    // The split form of fftBuffer while the butterflies run, and the twiddles of the stage
    // whose butterflies span h values stored contiguously from index h. Both are derived
    // from fftBuffer and twiddles and change no value.
    alignas (64) float fftRe[frameSize] {};
    alignas (64) float fftIm[frameSize] {};
    alignas (64) float stageTwiddleRe[frameSize] {};
    alignas (64) float stageTwiddleIm[frameSize] {};
};
} // namespace zadazor
