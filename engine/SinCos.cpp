/*
 * Computes the cosine and sine of an angle together: cosSin subtracts the nearest multiple of
 * pi/2, kernels evaluates both polynomials on the remainder, and the quadrant picks and signs the
 * results.
 */
#include "engine/SinCos.h"

#include "engine/ExactReduction.h"

#include <cstdint>
#include <cstring>

namespace zadazor
{
namespace
{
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
    // Half pi is subtracted in two parts, so the bits its high part lacks still reach the
    // remainder.
    const double r = (x - n * halfPiHigh) - n * halfPiLow;

    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    // The bias leaves n in the low bits of shifted: theta = 3 gives n = 2 and r about -0.1416, so
    // quadrant 2 negates both results and the cosine comes out near -0.99.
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
} // namespace zadazor
