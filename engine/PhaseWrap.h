#pragma once

namespace zadazor
{
/** Largest magnitude that wrapPhase reduces itself; larger and non-finite phases go to the
    C library's remainder. The held phases and the measured deviations stay far inside it. */
inline constexpr float phaseWrapRange = 2048.0f;

/** The IEEE remainder of `phase` by twoPi (quotient rounded to nearest, ties to even), in
    [-pi, pi]: bit for bit std::remainder (phase, twoPi). The remainder is exact, so an exact
    reduction in double precision gives it without the library's slow path. */
float wrapPhase (float phase) noexcept;

/** phases[k] = wrapPhase (ratio * steps[k] + phases[k]) for k = 0 .. count - 1, several
    bins at a time; the same results as the scalar form. */
void advancePhases (float* phases, const float* steps, float ratio, int count) noexcept;
} // namespace zadazor
