#include "engine/maths/PhaseWrap.h"

#include "engine/EngineDimensions.h"
#include "engine/maths/ExactReduction.h"

#include <cmath>

namespace zadazor
{
namespace
{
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
} // namespace zadazor
