/*
 * Binds to one parameter's raw atomic and range, then filters each read so the caller gets a
 * finite, in-range value.
 */
#include "plugin/HostParameterValue.h"

#include <cmath>

namespace
{
juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* parameter = state.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

// getDefaultValue() is normalised, so it is converted to the parameter's own units first.
HostParameterValue::HostParameterValue (juce::AudioProcessorValueTreeState& state, const char* id)
    : raw (*state.getRawParameterValue (id)),
      start (parameterOf (state, id).getNormalisableRange().start),
      end (parameterOf (state, id).getNormalisableRange().end),
      lastUsable (parameterOf (state, id).convertFrom0to1 (parameterOf (state, id).getDefaultValue()))
{
}

float HostParameterValue::load() noexcept
{
    const auto value = raw.load();

    // Written so that a NaN fails the test.
    if (std::isfinite (value) && value >= start && value <= end)
        lastUsable = value;

    // With a range of 0 to 1, reading 0.4, NaN, then 1.2 returns 0.4 each time.
    return lastUsable;
}
