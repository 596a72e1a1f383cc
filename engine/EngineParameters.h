#pragma once

namespace zadazor
{
/** The parameter values of one block, each in its own range. The defaults are the plain
    wet path: fully wet, no blur, no shift, freeze off. */
struct EngineParameters
{
    float mix = 1.0f;    ///< 0 dry .. 1 wet
    float blur = 0.0f;   ///< 0 .. 1
    float shift = 0.0f;  ///< semitones, -12 .. 12
    float freeze = 0.0f; ///< on where switchIsOn says so
};

/** Whether the value of a switch stands for on. Hosts may send a switch any value in 0 .. 1;
    from 0.5 up it is on, and everything that reads the freeze switch decides it here. */
constexpr bool switchIsOn (float value) noexcept
{
    return value >= 0.5f;
}
} // namespace zadazor
