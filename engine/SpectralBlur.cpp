/*
 * Blurs a spectrum's bins using running sums of its bin powers. fillPowerPrefix must have run on
 * the same spectrum before blurBin or blurBins, which read those sums; blurOrCopy does both steps
 * itself.
 */
#include "engine/SpectralBlur.h"

#include "engine/kernels/BlurBin.h"

#include <algorithm>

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
    // An amount of 0.5 gives r = 9.5: whole 9, frac 0.5.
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

    // Repeating the total past the end makes bins beyond the spectrum count as zero power.
    std::fill (powerPrefix + numBins + 1, powerPrefix + numBins + 1 + powerPrefixPadding, powerPrefix[numBins]);
}

void SpectralBlur::blurOrCopy (const HalfSpectrum& spectrum, Complex* out, int first, int end, float amount) noexcept
{
    // A plain copy leaves the sums of an earlier spectrum in place.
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
    const auto [radius, frac] = radiusFor (amount);
    return zadazor::blurBin ({ powerPrefix, radius, frac, amount }, v, k);
}

void SpectralBlur::blurBins (const Complex* in, Complex* out, int first, int end, float amount) const noexcept
{
    const BlurRadius blurRadius = radiusFor (amount);
    const BlurShape shape { powerPrefix, blurRadius.whole, blurRadius.frac, amount };
    int k = first;

    // The vector kernel runs only for radii up to maxPaddedRadius; it returns the first bin it
    // left undone, and the scalar loop finishes from there, or does them all.
    if (blurRadius.whole >= 0 && blurRadius.whole <= maxPaddedRadius)
        k = kernels.blurBins (shape, in, out, first, end);

    for (; k < end; ++k)
        out[k] = zadazor::blurBin (shape, in[k], k);
}
} // namespace zadazor
