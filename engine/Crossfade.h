#pragma once

namespace zadazor
{
/**
    The crossfade between the live and the held spectrum: the held share moves by one step
    per hop toward 1 while a frame is held and toward 0 otherwise, and the two spectra are
    weighted by a smoothstep of it, so the change starts and ends without a kink.
*/
class Crossfade
{
public:
    /** The step a freshly built crossfade takes until it is given a sample rate. */
    static constexpr float initialStep = 0.1f;

    /** Sets the step for a sample rate so that a full crossfade lasts 50 ms of hops, and
        returns to live only. */
    void prepare (float sampleRate) noexcept;

    /** Goes straight to the held spectrum alone, as when a saved hold resumes. */
    void holdFully() noexcept { amount = 1.0f; }

    /** Goes straight to where a crossfade toward held, or toward live, ends. */
    void settle (bool held) noexcept { amount = held ? 1.0f : 0.0f; }

    /** One hop's step toward held (or toward live), kept within 0..1. */
    void advance (bool towardHeld) noexcept;

    /** Share of the held spectrum, 0 (live only) .. 1 (held only). */
    float heldAmount() const noexcept { return amount; }

    /** The smoothstep weight of the held spectrum, (3 - 2a) a^2 for the share a. */
    float heldWeight() const noexcept { return (3.0f - 2.0f * amount) * (amount * amount); }

    float stepPerHop() const noexcept { return step; }

private:
    float amount = 0.0f;
    float step = initialStep;
};
} // namespace zadazor
