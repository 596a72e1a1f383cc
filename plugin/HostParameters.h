#pragma once

#include "engine/EngineParameters.h"
#include "plugin/HostParameterValue.h"
#include "plugin/ParameterTable.h"

#include <array>

/**
    The host's parameters as the engine receives them: one usable value for each row of the
    parameter table, handed over as the engine's named fields. Adding a parameter takes its
    table row and its field in EngineParameters; nothing here names one.
*/
class HostParameters
{
public:
    explicit HostParameters (juce::AudioProcessorValueTreeState& state);

    /** Every parameter's last usable value. On the audio thread, or on the thread of the
        activation calls while no audio runs. */
    zadazor::EngineParameters engineParameters() noexcept;

    /** Whether the host has the freeze switch on now; any thread. */
    bool freezeIsOn() const noexcept;

private:
    std::array<HostParameterValue, zadazor::parameterTable.size()> values;
    const std::atomic<float>& freezeSwitch;
};
