#pragma once

namespace zadazor
{
/** e^x rounded to float, for the smoothers' coefficients: the nearest float for every float x
    from -104 to 89 (checked against double precision for all of them), +0 below and +infinity
    above. Plain double arithmetic, so every platform gives the same bits, which the C library's
    expf does not promise. */
float expOf (float x) noexcept;

/** 2^x rounded to float, for the transposition ratio and the display bands' edges: the nearest
    float for every float x with |x| <= 150 (checked against double precision for all of them)
    and for every band edge, +0 below and +infinity above. The argument is a double so that a
    power such as 1024^q = 2^(10 q) reaches it exactly. */
float exp2Of (double x) noexcept;
} // namespace zadazor
