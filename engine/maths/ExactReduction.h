#pragma once

namespace zadazor
{
/** Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to the nearest integer, ties
    to even, which then sits in the low bits of the sum: plain arithmetic that every vector
    lane repeats exactly. */
inline constexpr double roundingBias = 0x1.8p52;

/*  The cosine and sine of a wrapped phase: theta = n pi/2 + r with |r| <= pi/4, n in -2 .. 2.
    theta - n * halfPiHigh is exact (the two lie within a factor of two of each other), so r
    carries the error of halfPiLow alone, about 2^-53 of r even where r is tiny (theta near pi
    or pi/2). The Taylor series of sin and cos to r^15 and r^16 leave out less than 2^-54 of the
    result at |r| = pi/4; with the roundings of the double evaluation the result is within a
    few 2^-53 of exact before it is rounded to float. */
inline constexpr double twoOverPi = 0.63661977236758134308;
inline constexpr double halfPiHigh = 1.5707963267948966;
inline constexpr double halfPiLow = 6.123233995736766e-17;

/** sin r = r (1 + z (s1 + z (s2 + ...))), cos r = 1 + z (c1 + z (c2 + ...)), z = r^2. The
    product form keeps the sign of a zero r. */
inline constexpr int sinTerms = 7;
inline constexpr double sinCoefficients[sinTerms] = { -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0,
                                                      -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0 };

inline constexpr int cosTerms = 8;
inline constexpr double cosCoefficients[cosTerms] = { -1.0 / 2.0, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0,
                                                      -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0,
                                                      1.0 / 20922789888000.0 };
} // namespace zadazor
