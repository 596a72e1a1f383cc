/*
 * Runs the shared transform passes on AVX2 lanes, overwriting re and im.
 */
#include "engine/kernels/TransformPasses.h"
#include "engine/simd/LanesAvx2.h"

namespace zadazor
{
void fftAvx2 (float* interleaved, float* re, float* im, const FftTables& tables, float sign) noexcept
{
    runTransform<LanesAvx2> (interleaved, re, im, tables, sign);
}
} // namespace zadazor
