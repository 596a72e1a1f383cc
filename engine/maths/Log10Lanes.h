#pragma once

// The levels' logarithm, written once for any lane type of engine/simd. Included only by the
// files that instantiate it; internal linkage for the reason given in engine/simd/Lanes.h.

namespace zadazor
{
namespace
{
/*  x = 2^e m with m in [sqrt 1/2, sqrt 2) and f = m - 1, all exact. log (1 + f) comes from
    s = f / (2 + f) through a degree-8 polynomial in s (fdlibm's minimax coefficients, Sun
    Microsystems, freely distributable), and log10 x = e log10 2 + log (1 + f) / ln 10 is summed
    from split constants: the high parts carry few enough bits that their products with e and
    with the high part of log (1 + f) are exact. Single precision throughout. */
constexpr float lg1 = 0x1.555554p-1f;
constexpr float lg2 = 0x1.999c26p-2f;
constexpr float lg3 = 0x1.23d3dcp-2f;
constexpr float lg4 = 0x1.f13c4cp-3f;
constexpr float inverseLn10High = 0x1.bccp-2f;
constexpr float inverseLn10Low = -0x1.09d5b2p-15f;
constexpr float log10Of2High = 0x1.3441p-2f;
constexpr float log10Of2Low = 0x1.a84fb6p-21f;

template <typename T>
inline T log10Lanes (T x)
{
    T exponent, mantissa;
    T::splitAtSqrtHalf (x, exponent, mantissa);

    const T f = mantissa - T::broadcast (1.0f);
    const T halfSquare = T::broadcast (0.5f) * f * f;
    const T s = f / (T::broadcast (2.0f) + f);
    const T z = s * s;
    const T w = z * z;
    const T series = z * (T::broadcast (lg1) + w * T::broadcast (lg3)) + w * (T::broadcast (lg2) + w * T::broadcast (lg4));
    const T r = s * (halfSquare + series);

    const T hi = T::highPart (f - halfSquare);
    const T lo = ((f - hi) - halfSquare) + r;

    return exponent * T::broadcast (log10Of2Low) + (lo + hi) * T::broadcast (inverseLn10Low)
           + lo * T::broadcast (inverseLn10High) + hi * T::broadcast (inverseLn10High) + exponent * T::broadcast (log10Of2High);
}
} // namespace
} // namespace zadazor
