#pragma once

#include "engine/simd/SimdLevel.h"

#include <cstdint>

namespace zadazor
{
/** The tables a transform kernel reads: the bit-reversal permutation and, for the stage
    whose butterflies span h values, its twiddles stored contiguously from index h. */
struct FftTables
{
    const std::int32_t* bitReverse;
    const float* stageTwiddleRe;
    const float* stageTwiddleIm;
};

/** The transform of frameSize interleaved complex values in place, at one vector width
    each; re and im are frameSize floats of work space. sign is 1 forward and -1 inverse
    (the conjugate twiddles). All give the same bits. */
using FftKernel = void (*) (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept;

/** The kernel at `level`, which must be usable on this CPU. */
FftKernel fftKernel (SimdLevel level) noexcept;

void fftPlain (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept;
void fftSse2 (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept;
void fftAvx2 (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept;
void fftAvx512 (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept;
} // namespace zadazor
