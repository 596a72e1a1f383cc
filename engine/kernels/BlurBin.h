#pragma once

#include "engine/kernels/BinKernels.h"

#include <algorithm>
#include <cmath>

// The blur of one bin: the plain form of the blur's vector kernels, which SpectralBlur runs for
// the bins they leave. Internal linkage, as in engine/simd/Lanes.h: the kernels' files compile it
// for a wider instruction set, and the linker must never merge that copy with the baseline one.

namespace zadazor
{
namespace
{
/** Below this power a bin's phase is meaningless, so the blur does not divide by it. */
inline constexpr float silentBinPower = 1e-24f;

/** Bin k, of value v, with its power moved by shape.amount toward the mean power of its
    neighbourhood: the means of the windows of shape.radius and shape.radius + 1 bins on each
    side, cut off at the ends of the spectrum, interpolated by shape.frac. Any radius; the
    vector kernels give the same bits for radii up to maxPaddedRadius. */
inline Complex blurBin (const BlurShape& shape, Complex v, int k) noexcept
{
    const double* const sums = shape.powerPrefix;
    const auto windowMean = [sums, k] (int radius) {
        // Cut off, not mirrored, at the ends: the mean covers only bins that exist.
        const int lo = std::max (k - radius, 0);
        const int hi = std::min (k + radius + 1, numBins);
        return (sums[hi] - sums[lo]) / static_cast<double> (hi - lo);
    };

    const double inner = windowMean (shape.radius);
    const double outer = windowMean (shape.radius + 1);
    const auto target = static_cast<float> (inner + (outer - inner) * static_cast<double> (shape.frac));

    const float p = binPower (v);
    const float t = std::max (p + (target - p) * shape.amount, 0.0f);

    if (p > silentBinPower)
    {
        const float scale = std::sqrt (t / p);
        return { v.real() * scale, v.imag() * scale };
    }

    return { std::sqrt (t), 0.0f };
}
} // namespace
} // namespace zadazor
