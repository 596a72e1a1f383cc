#pragma once

namespace zadazor
{
/** Largest magnitude that wrapPhase reduces itself; larger and non-finite phases go to the
    C library's remainder. The held phases and the measured deviations stay far inside it. */
inline constexpr float phaseWrapRange = 2048.0f;

/** The IEEE remainder of `phase` by twoPi (quotient rounded to nearest, ties to even), in
    [-pi, pi]: bit for bit std::remainder (phase, twoPi). The remainder is exact, so an exact
    reduction in double precision gives it without the library's slow path. Many at once:
    BinKernels::advancePhases. */
float wrapPhase (float phase) noexcept;
} // namespace zadazor
