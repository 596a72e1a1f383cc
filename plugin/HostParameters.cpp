/*
 * Keeps one filtered value per table row and copies them into the engine's struct through each
 * row's member pointer.
 */
#include "plugin/HostParameters.h"

#include "plugin/ParameterIds.h"

#include <utility>

namespace
{
// HostParameterValue has no default constructor, so expanding the row indices constructs each
// element directly, in table order.
template <std::size_t... row>
std::array<HostParameterValue, sizeof...(row)> valuesOf (juce::AudioProcessorValueTreeState& state,
                                                         std::index_sequence<row...>)
{
    return { HostParameterValue (state, zadazor::parameterTable[row].id)... };
}
} // namespace

HostParameters::HostParameters (juce::AudioProcessorValueTreeState& state)
    : values (valuesOf (state, std::make_index_sequence<zadazor::parameterTable.size()>())),
      freezeSwitch (*state.getRawParameterValue (ParameterIds::freeze))
{
}

zadazor::EngineParameters HostParameters::engineParameters() noexcept
{
    zadazor::EngineParameters parameters;

    for (std::size_t row = 0; row < values.size(); ++row)
        parameters.*(zadazor::parameterTable[row].engineField) = values[row].load();

    return parameters;
}

bool HostParameters::freezeIsOn() const noexcept
{
    // Reads the raw atomic, since load() writes lastUsable and would race with the audio thread.
    return zadazor::switchIsOn (freezeSwitch.load());
}
