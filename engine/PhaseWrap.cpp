#include "engine/PhaseWrap.h"

#include "engine/EngineDimensions.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    #include <emmintrin.h>
    #define ZADAZOR_WRAP_SSE2 1
#else
    #define ZADAZOR_WRAP_SSE2 0
#endif

namespace zadazor
{
namespace
{
/** Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to the nearest integer, ties
    to even, with plain arithmetic that a vector lane repeats exactly. */
constexpr double roundingBias = 0x1.8p52;

/*  Why the reduction is exact for |phase| <= phaseWrapRange: a = |phase| and twoPi are floats,
    so the double quotient a / twoPi (below 326) is off by less than 2^-44, while a quotient that
    is not a half-integer lies more than 2^-25 away from one (for a >= 2, 2a - (2n + 1) twoPi is
    a non-zero multiple of 2^-21; below 2 the quotient is under 1/3); a half-integer quotient is
    exact. So n is the correctly rounded quotient, n * twoPi fits in 33 bits, and a - n * twoPi,
    a float, comes out exactly. The remainder is odd in its argument, which gives the sign (and
    -0 for -0). */
double wrappedMagnitude (double a) noexcept
{
    const double n = (a / static_cast<double> (twoPi) + roundingBias) - roundingBias;
    return a - n * static_cast<double> (twoPi);
}
} // namespace

float wrapPhase (float phase) noexcept
{
    const float a = std::fabs (phase);

    if (! (a <= phaseWrapRange))
        return std::remainder (phase, twoPi);

    const auto r = static_cast<float> (wrappedMagnitude (static_cast<double> (a)));
    return std::signbit (phase) ? -r : r;
}

void advancePhases (float* phases, const float* steps, float ratio, int count) noexcept
{
    int k = 0;

#if ZADAZOR_WRAP_SSE2
    const __m128 ratioLanes = _mm_set1_ps (ratio);
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 range = _mm_set1_ps (phaseWrapRange);
    const __m128d period = _mm_set1_pd (static_cast<double> (twoPi));
    const __m128d bias = _mm_set1_pd (roundingBias);

    const auto wrapPair = [&] (__m128d a)
    {
        const __m128d n = _mm_sub_pd (_mm_add_pd (_mm_div_pd (a, period), bias), bias);
        return _mm_cvtpd_ps (_mm_sub_pd (a, _mm_mul_pd (n, period)));
    };

    for (; k + 4 <= count; k += 4)
    {
        const __m128 phase = _mm_add_ps (_mm_mul_ps (ratioLanes, _mm_loadu_ps (steps + k)), _mm_loadu_ps (phases + k));
        const __m128 a = _mm_andnot_ps (signBit, phase);

        // A NaN compares false, so it also takes the scalar path.
        if (_mm_movemask_ps (_mm_cmple_ps (a, range)) != 0xf)
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, phase);
            for (int lane = 0; lane < 4; ++lane)
                phases[k + lane] = wrapPhase (lanes[lane]);
            continue;
        }

        const __m128 r = _mm_movelh_ps (wrapPair (_mm_cvtps_pd (a)), wrapPair (_mm_cvtps_pd (_mm_movehl_ps (a, a))));
        _mm_storeu_ps (phases + k, _mm_xor_ps (r, _mm_and_ps (signBit, phase)));
    }
#endif

    for (; k < count; ++k)
        phases[k] = wrapPhase (ratio * steps[k] + phases[k]);
}
} // namespace zadazor
