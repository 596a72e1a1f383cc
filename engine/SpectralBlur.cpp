#include "engine/SpectralBlur.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    #include <emmintrin.h>
    #define ZADAZOR_BLUR_SSE2 1
#else
    #define ZADAZOR_BLUR_SSE2 0
#endif

namespace zadazor
{
namespace
{
/** Below this power a bin's phase is meaningless, so it is not divided by. */
constexpr float silentPower = 1e-24f;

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

void SpectralBlur::fillPowerPrefix (const HalfSpectrum& spectrum) noexcept
{
    powerPrefix[0] = 0.0;

    for (int k = 0; k < numBins; ++k)
        powerPrefix[k + 1] = powerPrefix[k] + static_cast<double> (binPower (spectrum[k]));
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
    const auto windowMean = [this, k] (int radius)
    {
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
    int k = first;

#if ZADAZOR_BLUR_SSE2
    // Away from the ends both windows are whole, so four bins share their divisors and
    // go through the same operations as blurBin side by side.
    const BlurRadius blurRadius = radiusFor (amount);
    const int radius = blurRadius.whole;
    const float frac = blurRadius.frac;
    const int wholeFirst = std::max (first, radius + 1);
    const int wholeEnd = std::min (end, numBins - radius - 1);

    for (; k < wholeFirst; ++k)
        out[k] = blurBin (in[k], k, amount);

    const __m128d innerCount = _mm_set1_pd (static_cast<double> (2 * radius + 1));
    const __m128d outerCount = _mm_set1_pd (static_cast<double> (2 * radius + 3));
    const __m128d fracLanes = _mm_set1_pd (static_cast<double> (frac));
    const __m128 amountLanes = _mm_set1_ps (amount);
    const __m128 silent = _mm_set1_ps (silentPower);
    const __m128 zero = _mm_setzero_ps();

    // Target powers of bins b and b + 1, in double until the final rounding.
    const auto targetPair = [&] (int b)
    {
        const double* const sums = powerPrefix;
        const __m128d inner = _mm_div_pd (_mm_sub_pd (_mm_loadu_pd (sums + b + radius + 1), _mm_loadu_pd (sums + b - radius)),
                                          innerCount);
        const __m128d outer = _mm_div_pd (_mm_sub_pd (_mm_loadu_pd (sums + b + radius + 2), _mm_loadu_pd (sums + b - radius - 1)),
                                          outerCount);
        return _mm_cvtpd_ps (_mm_add_pd (inner, _mm_mul_pd (_mm_sub_pd (outer, inner), fracLanes)));
    };

    for (; k + 4 <= wholeEnd; k += 4)
    {
        const float* const src = reinterpret_cast<const float*> (in + k);
        const __m128 low = _mm_loadu_ps (src);
        const __m128 high = _mm_loadu_ps (src + 4);
        const __m128 re = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));

        const __m128 p = _mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im));
        const __m128 target = _mm_movelh_ps (targetPair (k), targetPair (k + 2));

        // max (zero, x) keeps x unless x < 0, like std::max (x, 0.0f), NaN included.
        const __m128 t = _mm_max_ps (zero, _mm_add_ps (p, _mm_mul_ps (_mm_sub_ps (target, p), amountLanes)));
        const __m128 scale = _mm_sqrt_ps (_mm_div_ps (t, p));
        const __m128 loud = _mm_cmpgt_ps (p, silent);

        const __m128 outRe = _mm_or_ps (_mm_and_ps (loud, _mm_mul_ps (re, scale)), _mm_andnot_ps (loud, _mm_sqrt_ps (t)));
        const __m128 outIm = _mm_and_ps (loud, _mm_mul_ps (im, scale));

        float* const dst = reinterpret_cast<float*> (out + k);
        _mm_storeu_ps (dst, _mm_unpacklo_ps (outRe, outIm));
        _mm_storeu_ps (dst + 4, _mm_unpackhi_ps (outRe, outIm));
    }
#endif

    for (; k < end; ++k)
        out[k] = blurBin (in[k], k, amount);
}
} // namespace zadazor
