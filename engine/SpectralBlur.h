#pragma once

#include "engine/EngineDimensions.h"
#include "engine/kernels/BinKernels.h"
#include "engine/simd/SimdLevel.h"

namespace zadazor
{
/**
    Spectral blur: moves each bin's power toward the mean power of its neighbourhood while
    keeping its phase. The neighbourhood means are differences of running power sums, so the
    cost per bin does not grow with the radius; the sums are held here between
    fillPowerPrefix and the blur of the spectrum they were taken from.

    The sums and window means are double precision, everything else single precision.
*/
class SpectralBlur
{
public:
    /** Blur amounts below this leave a spectrum untouched. */
    static constexpr float threshold = 0.0001f;

    /** Runs several bins at a time at `level`, or the widest level this CPU supports below it;
        every level gives the same bits. */
    explicit SpectralBlur (SimdLevel level = widestSimdLevel()) noexcept;

    SpectralBlur (const SpectralBlur&) = delete;
    SpectralBlur& operator= (const SpectralBlur&) = delete;

    /** Takes the running bin powers of one channel's half spectrum, the spectrum that the
        following blurBin and blurBins calls read their bins from. */
    void fillPowerPrefix (const HalfSpectrum& spectrum) noexcept;

    /** Bin k, of value v, with its power moved by `amount` (0..1) toward the mean power of
        its neighbourhood, whose radius grows with the amount. */
    Complex blurBin (Complex v, int k, float amount) const noexcept;

    /** blurBin for the bins first .. end - 1 of `in`, written to the same bins of `out`;
        bit for bit the same results, several bins at a time. */
    void blurBins (const Complex* in, Complex* out, int first, int end, float amount) const noexcept;

    /** The bins first .. end - 1 of `spectrum`, blurred by `amount` into the same bins of `out`,
        or copied unchanged when the amount is below the threshold (the running sums are then
        not taken, as nothing reads them). */
    void blurOrCopy (const HalfSpectrum& spectrum, Complex* out, int first, int end, float amount) noexcept;

private:
    const BinKernels& kernels;

    /** powerPrefix[0] is 0 and powerPrefix[b + 1] the sum of the powers of bins 0 .. b; the
        padding around them repeats the first and the last sum. */
    double paddedPowerPrefix[numBins + 1 + 2 * powerPrefixPadding] {};
    double* const powerPrefix = paddedPowerPrefix + powerPrefixPadding;
};
} // namespace zadazor
