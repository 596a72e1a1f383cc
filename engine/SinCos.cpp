#include "engine/SinCos.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    #include <emmintrin.h>
    #define ZADAZOR_SINCOS_SSE2 1
#else
    #define ZADAZOR_SINCOS_SSE2 0
#endif

namespace zadazor
{
namespace
{
/*  theta = n pi/2 + r with |r| <= pi/4, n in -2 .. 2. theta - n * halfPiHigh is exact (the two
    lie within a factor of two of each other), so r carries the error of halfPiLow alone, about
    2^-53 of r even where r is tiny (theta near pi or pi/2). The Taylor series of sin and cos to
    r^15 and r^16 leave out less than 2^-54 of the result at |r| = pi/4; with the roundings of
    the double evaluation the result is within a few 2^-53 of exact before it is rounded to
    float. */
constexpr double twoOverPi = 0.63661977236758134308;
constexpr double halfPiHigh = 1.5707963267948966;
constexpr double halfPiLow = 6.123233995736766e-17;

/** Adding and subtracting 1.5 * 2^52 rounds to the nearest integer, which then sits in the
    low bits of the sum. */
constexpr double roundingBias = 0x1.8p52;

constexpr int sinTerms = 7;
constexpr double sinCoefficients[sinTerms] = { -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0,
                                               -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0 };

constexpr int cosTerms = 8;
constexpr double cosCoefficients[cosTerms] = { -1.0 / 2.0, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0,
                                               -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0,
                                               1.0 / 20922789888000.0 };

/** sin r = r (1 + z (s1 + z (s2 + ...))), cos r = 1 + z (c1 + z (c2 + ...)), z = r^2. The
    product form keeps the sign of a zero r. */
struct Kernels
{
    double sinR, cosR;
};

Kernels kernels (double r) noexcept
{
    const double z = r * r;
    double s = sinCoefficients[sinTerms - 1];
    for (int i = sinTerms - 2; i >= 0; --i)
        s = sinCoefficients[i] + z * s;

    double c = cosCoefficients[cosTerms - 1];
    for (int i = cosTerms - 2; i >= 0; --i)
        c = cosCoefficients[i] + z * c;

    return { r * (1.0 + z * s), 1.0 + z * c };
}
} // namespace

Complex cosSin (float theta) noexcept
{
    const auto x = static_cast<double> (theta);
    const double shifted = x * twoOverPi + roundingBias;
    const double n = shifted - roundingBias;
    const double r = (x - n * halfPiHigh) - n * halfPiLow;

    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    const auto quadrant = static_cast<unsigned> (bits);

    const auto [sinR, cosR] = kernels (r);
    const auto s = static_cast<float> (sinR);
    const auto c = static_cast<float> (cosR);

    // sin and cos of n pi/2 + r: swapped in odd quadrants, negated in the two quadrants where
    // each one is negative.
    const float sinTheta = (quadrant & 1u) != 0 ? c : s;
    const float cosTheta = (quadrant & 1u) != 0 ? s : c;
    return { ((quadrant + 1u) & 2u) != 0 ? -cosTheta : cosTheta,
             (quadrant & 2u) != 0 ? -sinTheta : sinTheta };
}

void cosSin (const float* thetas, Complex* rotors, int count) noexcept
{
    int k = 0;

#if ZADAZOR_SINCOS_SSE2
    const __m128d scale = _mm_set1_pd (twoOverPi);
    const __m128d bias = _mm_set1_pd (roundingBias);
    const __m128d high = _mm_set1_pd (halfPiHigh);
    const __m128d low = _mm_set1_pd (halfPiLow);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128i oddBit = _mm_set1_epi32 (1);
    const __m128i halfTurnBit = _mm_set1_epi32 (2);

    struct Pair
    {
        __m128 sinR, cosR;
        __m128i quadrant;
    };

    // Two lanes in double, the same operations as the scalar form.
    const auto pair = [&] (__m128d x)
    {
        const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, scale), bias);
        const __m128d n = _mm_sub_pd (shifted, bias);
        const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (n, high)), _mm_mul_pd (n, low));
        const __m128d z = _mm_mul_pd (r, r);

        __m128d s = _mm_set1_pd (sinCoefficients[sinTerms - 1]);
        for (int i = sinTerms - 2; i >= 0; --i)
            s = _mm_add_pd (_mm_set1_pd (sinCoefficients[i]), _mm_mul_pd (z, s));

        __m128d c = _mm_set1_pd (cosCoefficients[cosTerms - 1]);
        for (int i = cosTerms - 2; i >= 0; --i)
            c = _mm_add_pd (_mm_set1_pd (cosCoefficients[i]), _mm_mul_pd (z, c));

        return Pair { _mm_cvtpd_ps (_mm_mul_pd (r, _mm_add_pd (one, _mm_mul_pd (z, s)))),
                      _mm_cvtpd_ps (_mm_add_pd (one, _mm_mul_pd (z, c))),
                      _mm_shuffle_epi32 (_mm_castpd_si128 (shifted), _MM_SHUFFLE (2, 0, 2, 0)) };
    };

    for (; k + 4 <= count; k += 4)
    {
        const __m128 theta = _mm_loadu_ps (thetas + k);
        const Pair lo = pair (_mm_cvtps_pd (theta));
        const Pair hi = pair (_mm_cvtps_pd (_mm_movehl_ps (theta, theta)));

        const __m128 s = _mm_movelh_ps (lo.sinR, hi.sinR);
        const __m128 c = _mm_movelh_ps (lo.cosR, hi.cosR);
        const __m128i quadrant = _mm_unpacklo_epi64 (lo.quadrant, hi.quadrant);

        const __m128 odd = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (quadrant, oddBit), oddBit));
        const __m128 sinSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (quadrant, halfTurnBit), 30));
        const __m128 cosSign = _mm_castsi128_ps (
            _mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (quadrant, oddBit), halfTurnBit), 30));

        const __m128 sinTheta = _mm_xor_ps (_mm_or_ps (_mm_and_ps (odd, c), _mm_andnot_ps (odd, s)), sinSign);
        const __m128 cosTheta = _mm_xor_ps (_mm_or_ps (_mm_and_ps (odd, s), _mm_andnot_ps (odd, c)), cosSign);

        float* const out = reinterpret_cast<float*> (rotors + k);
        _mm_storeu_ps (out, _mm_unpacklo_ps (cosTheta, sinTheta));
        _mm_storeu_ps (out + 4, _mm_unpackhi_ps (cosTheta, sinTheta));
    }
#endif

    for (; k < count; ++k)
        rotors[k] = cosSin (thetas[k]);
}
} // namespace zadazor
