/*
 * Runs the transform on AVX-512 lanes: the first pass reads interleaved, the last rewrites it.
 */
#include "engine/kernels/TransformPasses.h"
#include "engine/simd/LanesAvx512.h"

namespace zadazor
{
void fftAvx512 (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept
{
    runTransform<LanesAvx512> (interleaved, re, im, tables, sign);
}
} // namespace zadazor
