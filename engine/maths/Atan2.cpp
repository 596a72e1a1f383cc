#include "engine/maths/Atan2.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zadazor
{
namespace
{
/*  atan t for 0 <= t <= 1 after fdlibm's s_atan.c (Sun Microsystems, freely distributable):
    below 7/16 a polynomial in t^2 directly; above, atan t = atan c + atan ((t - c) / (1 + c t))
    for c = 1/2 or 1, whose arctangents are given in two parts. Within an ulp of a double,
    which leaves about 2^-28 of a float's ulp before the one rounding to float. */
constexpr double atanHalfHigh = 4.63647609000806093515e-01;
constexpr double atanHalfLow = 2.26987774529616870924e-17;
constexpr double atanOneHigh = 7.85398163397448278999e-01;
constexpr double atanOneLow = 3.06161699786838301793e-17;

constexpr double atanCoefficients[] = { 3.33333333333329318027e-01, -1.99999999998764832476e-01,
                                        1.42857142725034663711e-01, -1.11111104054623557880e-01,
                                        9.09088713343650656196e-02, -7.69187620504482999495e-02,
                                        6.66107313738753120669e-02, -5.83357013379057348645e-02,
                                        4.97687799461593236017e-02, -3.65315727442169155270e-02,
                                        1.62858201153657823623e-02 };

constexpr double halfPiHigh = 0x1.921fb54442d18p0;
constexpr double halfPiLow = 0x1.1a62633145c07p-54;
constexpr double piHigh = 0x1.921fb54442d18p1;
constexpr double piLow = 0x1.1a62633145c07p-53;

/** t - t^3 a0 + t^5 a1 - ... as t - t (s1 + s2), odd and even powers of t^4 apart. */
double atanTail (double t) noexcept
{
    const auto& a = atanCoefficients;
    const double z = t * t;
    const double w = z * z;
    const double s1 = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
    const double s2 = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
    return t * (s1 + s2);
}

double atanOfUnitRange (double t) noexcept
{
    if (t < 0.4375)
        return t - atanTail (t);

    if (t < 0.6875)
    {
        const double u = (2.0 * t - 1.0) / (2.0 + t);
        return atanHalfHigh - ((atanTail (u) - atanHalfLow) - u);
    }

    const double u = (t - 1.0) / (t + 1.0);
    return atanOneHigh - ((atanTail (u) - atanOneLow) - u);
}

std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

float atan2Of (float y, float x) noexcept
{
    if (y != y || x != x)
        return y + x;

    const double ay = std::fabs (static_cast<double> (y));
    const double ax = std::fabs (static_cast<double> (x));

    // The ratio of the smaller to the larger leg, in 0 .. 1: the quotient of two floats is a
    // normal double for every pair. Equal legs, zeros and infinities alike, are 45 degrees
    // unless both are zero.
    const bool steep = ay > ax;
    const double t = steep ? ax / ay : (ay == ax ? (ax > 0.0 ? 1.0 : 0.0) : ay / ax);

    double angle = atanOfUnitRange (t);

    if (steep)
        angle = (halfPiHigh - angle) + halfPiLow;

    if (std::signbit (x))
        angle = (piHigh - angle) + piLow;

    const auto rounded = static_cast<float> (angle);
    return std::signbit (y) ? -rounded : rounded;
}

float hypotOf (float x, float y) noexcept
{
    constexpr float infinity = std::numeric_limits<float>::infinity();

    if (std::fabs (x) == infinity || std::fabs (y) == infinity)
        return infinity;

    // Squares of floats are exact in double precision and their sum is exact as s + e. The
    // square root rounds twice on its way to float, which matters only when the exact root
    // lies between the double root and the midpoint of the two floats around it; comparing
    // the squares decides that exactly.
    const double xx = static_cast<double> (x) * static_cast<double> (x);
    const double yy = static_cast<double> (y) * static_cast<double> (y);
    const double s = xx + yy;
    const double yPart = s - xx;
    const double e = (xx - (s - yPart)) + (yy - yPart);

    const double h = std::sqrt (s);
    const auto f = static_cast<float> (h);

    // Past the largest float, 2^128 stands where the next float would be, as rounding has it.
    const auto widened = [] (float v) { return v == infinity ? 0x1p128 : static_cast<double> (v); };

    if (h != h || h >= 0x1p128 || widened (f) == h)
        return f;

    const std::uint32_t bits = bitsOf (f);
    const std::uint32_t otherBits = h > widened (f) ? bits + 1u : bits - 1u;
    float other;
    std::memcpy (&other, &otherBits, sizeof other);

    const double midpoint = 0.5 * (widened (f) + widened (other));
    const double excess = (s - midpoint * midpoint) + e;

    if (excess == 0.0)
        return (bits & 1u) == 0 ? f : other;

    return (excess > 0.0) == (widened (other) > widened (f)) ? other : f;
}
} // namespace zadazor
