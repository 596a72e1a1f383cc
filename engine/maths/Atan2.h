#pragma once

namespace zadazor
{
/** atan2 (y, x) rounded to float, for the phase a capture measures: the angle of (x, y) in
    [-pi, pi] with the C library's signs of zero, axes and infinities. From plain double
    arithmetic, so every platform gives the same bits, which the C library's atan2f does not
    promise; within 0.5 ulp and a hair of the exact angle (the tests state the bound). */
float atan2Of (float y, float x) noexcept;

/** sqrt (x^2 + y^2) correctly rounded to float, without overflow or underflow on the way;
    +infinity if either is infinite, otherwise NaN if either is NaN. Plain double arithmetic,
    the same bits on every platform. */
float hypotOf (float x, float y) noexcept;
} // namespace zadazor
