#pragma once

namespace zadazor
{
/**
    A one-pole smoother that moves a value a fixed share of the way toward its target at
    every step, so a parameter change becomes an exponential glide instead of a jump. The
    engine steps the mix once per sample and shift and blur once per hop.
*/
class OnePoleSmoother
{
public:
    /** The share per step for a time constant in seconds, when `samplesPerStep` samples at
        `sampleRate` pass between steps: 1 - exp (-samplesPerStep / (sampleRate * timeConstant)). */
    static float coefficientFor (float samplesPerStep, float sampleRate, float timeConstant) noexcept;

    /** Sets the share of the remaining distance covered per step; 0 never moves. */
    void setCoefficient (float newCoefficient) noexcept { coefficient = newCoefficient; }

    /** Places both the value and its target at `value`, so no glide follows. */
    void jumpTo (float value) noexcept { current = target = value; }

    void setTarget (float newTarget) noexcept { target = newTarget; }

    /** Moves one step toward the target and returns the new value. A glide ends a few ulps
        short of its target, where a step rounds back to the value it started from; that step
        takes the target itself, so a mix of 1 is fully wet and shift and blur reach the set
        value. A coefficient of 0 still never moves. */
    float next() noexcept
    {
        const float stepped = current + (target - current) * coefficient;
        current = stepped == current && coefficient > 0.0f ? target : stepped;
        return current;
    }

    /** The next `count` values, as `count` calls of next() give them. */
    void fill (float* values, int count) noexcept;

    float value() const noexcept { return current; }

private:
    float coefficient = 0.0f;
    float current = 0.0f;
    float target = 0.0f;
};
} // namespace zadazor
