#include "engine/maths/SinCos.h"

#include "engine/maths/ExactReduction.h"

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

/** (cos, sin) of n pi/2 + r from those of r and the low bits of n. */
Complex inQuadrant (double sinR, double cosR, unsigned quadrant) noexcept
{
    const auto s = static_cast<float> (sinR);
    const auto c = static_cast<float> (cosR);

    // sin and cos of n pi/2 + r: swapped in odd quadrants, negated in the two quadrants where
    // each one is negative.
    const float sinTheta = (quadrant & 1u) != 0 ? c : s;
    const float cosTheta = (quadrant & 1u) != 0 ? s : c;
    return { ((quadrant + 1u) & 2u) != 0 ? -cosTheta : cosTheta,
             (quadrant & 2u) != 0 ? -sinTheta : sinTheta };
}

unsigned lowBits (double shifted) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    return static_cast<unsigned> (bits);
}

/*  pi/2 in three parts for the full turn, where n reaches -4 .. 4 and n * halfPiHigh would not
    be exact: the first two parts carry 33 bits each, so n times them is exact, and theta - n *
    fullTurnHalfPi1 is exact as well (theta is a multiple of 2^-24 wherever n is not 0, the
    product a multiple of 2^-32, the difference below 1). Only the last two steps round, each
    by at most 2^-53 of r, and r stays above 2^-27 for every float of the turn but those below
    pi/4, which need no reduction. */
constexpr double fullTurnHalfPi1 = 0x1.921fb544p0;
constexpr double fullTurnHalfPi2 = 0x1.0b4611a6p-34;
constexpr double fullTurnHalfPi3 = 0x1.3198a2e037073p-69;
} // namespace

Complex cosSin (float theta) noexcept
{
    const auto x = static_cast<double> (theta);
    const double shifted = x * twoOverPi + roundingBias;
    const double n = shifted - roundingBias;
    const double r = (x - n * halfPiHigh) - n * halfPiLow;

    const auto [sinR, cosR] = kernels (r);
    return inQuadrant (sinR, cosR, lowBits (shifted));
}

Complex cosSinFullTurn (float theta) noexcept
{
    const auto x = static_cast<double> (theta);
    const double shifted = x * twoOverPi + roundingBias;
    const double n = shifted - roundingBias;
    const double r = ((x - n * fullTurnHalfPi1) - n * fullTurnHalfPi2) - n * fullTurnHalfPi3;

    const auto [sinR, cosR] = kernels (r);
    return inQuadrant (sinR, cosR, lowBits (shifted));
}
} // namespace zadazor
