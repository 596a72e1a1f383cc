#include "engine/SpectralBlur.h"

#include <algorithm>
#include <cmath>

namespace zadazor
{
namespace
{
struct BlurRadius
{
    int whole;
    float frac;
};

/** A fractional radius interpolates between the means of the two integer radii around
    it, so the blur changes smoothly with the amount. */
BlurRadius radiusFor (float amount)
{
    const float r = amount * 17.0f + 1.0f;
    const int whole = static_cast<int> (r);
    return { whole, r - static_cast<float> (whole) };
}
} // namespace

SpectralBlur::SpectralBlur (SimdLevel level) noexcept
    : kernels (binKernels (usableSimdLevel (level)))
{
}

void SpectralBlur::fillPowerPrefix (const HalfSpectrum& spectrum) noexcept
{
    powerPrefix[0] = 0.0;

    for (int k = 0; k < numBins; ++k)
        powerPrefix[k + 1] = powerPrefix[k] + static_cast<double> (binPower (spectrum[k]));

    std::fill (powerPrefix + numBins + 1, powerPrefix + numBins + 1 + powerPrefixPadding, powerPrefix[numBins]);
}

void SpectralBlur::blurOrCopy (const HalfSpectrum& spectrum, Complex* out, int first, int end, float amount) noexcept
{
    if (amount < threshold)
    {
        std::copy (spectrum + first, spectrum + end, out + first);
        return;
    }

    fillPowerPrefix (spectrum);
    blurBins (spectrum, out, first, end, amount);
}

Complex SpectralBlur::blurBin (Complex v, int k, float amount) const noexcept
{
    const auto windowMean = [this, k] (int radius) {
        // Cut off, not mirrored, at the ends: the mean covers only bins that exist.
        const int lo = std::max (k - radius, 0);
        const int hi = std::min (k + radius + 1, numBins);
        return (powerPrefix[hi] - powerPrefix[lo]) / static_cast<double> (hi - lo);
    };

    const auto [radius, frac] = radiusFor (amount);
    const double inner = windowMean (radius);
    const double outer = windowMean (radius + 1);
    const auto target = static_cast<float> (inner + (outer - inner) * static_cast<double> (frac));

    const float p = binPower (v);
    const float t = std::max (p + (target - p) * amount, 0.0f);

    if (p > silentPower)
    {
        const float scale = std::sqrt (t / p);
        return { v.real() * scale, v.imag() * scale };
    }

    return { std::sqrt (t), 0.0f };
}

void SpectralBlur::blurBins (const Complex* in, Complex* out, int first, int end, float amount) const noexcept
{
    const BlurRadius blurRadius = radiusFor (amount);
    int k = first;

    if (blurRadius.whole >= 0 && blurRadius.whole <= maxPaddedRadius)
        k = kernels.blurBins ({ powerPrefix, blurRadius.whole, blurRadius.frac, amount }, in, out, first, end);

    for (; k < end; ++k)
        out[k] = blurBin (in[k], k, amount);
}
} // namespace zadazor
