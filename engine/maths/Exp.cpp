#include "engine/maths/Exp.h"

#include "engine/maths/ExactReduction.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace zadazor
{
namespace
{
/*  e^r for |r| <= ln 2 / 2 from its Taylor series to r^13: the terms left out come to less than
    2^-57 of the result, and Horner's scheme in double precision adds a few 2^-53, far inside the
    2^-25 of a float's half ulp. */
constexpr int expTerms = 14;
constexpr double expCoefficients[expTerms] = { 1.0, 1.0, 1.0 / 2.0, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0,
                                               1.0 / 5040.0, 1.0 / 40320.0, 1.0 / 362880.0, 1.0 / 3628800.0,
                                               1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0 };

constexpr double ln2 = 0x1.62e42fefa39efp-1;
constexpr double inverseLn2 = 0x1.71547652b82fep0;

/*  ln 2 in two parts: the high part has 32 bits, so n times it is exact for every |n| < 2^21,
    and x - n * ln2High is exact too (both are multiples of 2^-32 and the difference is below
    1/2). The low part's rounding leaves about 2^-86 per unit of n. */
constexpr double ln2High = 0x1.62e42feep-1;
constexpr double ln2Low = 0x1.a39ef35793c76p-33;

/** Beyond these a float result is 0 or infinity whatever the rounding. */
constexpr double expLowest = -110.0;
constexpr double expHighest = 100.0;
constexpr double exp2Lowest = -160.0;
constexpr double exp2Highest = 140.0;

double expKernel (double r) noexcept
{
    double p = expCoefficients[expTerms - 1];
    for (int i = expTerms - 2; i >= 0; --i)
        p = expCoefficients[i] + r * p;
    return p;
}

/** 2^n as a double for an integral n in -1022 .. 1023. */
double powerOfTwo (double n) noexcept
{
    const auto bits = static_cast<std::uint64_t> (static_cast<std::int64_t> (n) + 1023) << 52;
    double p;
    std::memcpy (&p, &bits, sizeof p);
    return p;
}

/** Rounds through the bias, ties to even, for |x| < 2^51. */
double nearestInteger (double x) noexcept
{
    return (x + roundingBias) - roundingBias;
}

/** 2^n e^r is the result in double precision, which is a normal double for every n the callers
    pass, so the conversion to float is its only rounding, subnormal results included. */
float scaled (double n, double r) noexcept
{
    return static_cast<float> (expKernel (r) * powerOfTwo (n));
}
} // namespace

float expOf (float x) noexcept
{
    const auto d = static_cast<double> (x);

    if (! (d >= expLowest && d <= expHighest))
        return d < expLowest ? 0.0f : x + std::numeric_limits<float>::infinity();

    const double n = nearestInteger (d * inverseLn2);
    return scaled (n, (d - n * ln2High) - n * ln2Low);
}

float exp2Of (double x) noexcept
{
    if (! (x >= exp2Lowest && x <= exp2Highest))
        return x < exp2Lowest ? 0.0f : static_cast<float> (x) + std::numeric_limits<float>::infinity();

    // x - n is exact for every double, so the only roundings are those of r ln 2 and the series.
    const double n = nearestInteger (x);
    return scaled (n, (x - n) * ln2);
}
} // namespace zadazor
