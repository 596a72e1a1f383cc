#include "plugin/Parameters.h"

#include "plugin/ParameterIds.h"

#include <cmath>

namespace
{
// Percent texts keep their decimals ("12.3%"): 0 places means the stream's general
// format in juce::String, not rounding to a whole number.
juce::String percentText (float value, int)
{
    return juce::String (value * 100.0f, 0) + "%";
}

// The leading number of a text; "nan" reads as 0, as any other text that is no number does,
// because the range would hand it on to the host as a normalised value that is none.
float leadingNumber (const juce::String& text)
{
    const auto value = text.getFloatValue();
    return std::isnan (value) ? 0.0f : value;
}

// "24%" and "24" both mean 0.24.
float percentValue (const juce::String& text)
{
    return leadingNumber (text) * 0.01f;
}

juce::String semitoneText (float value, int)
{
    return juce::String (value, 1) + " st";
}

juce::AudioParameterFloatAttributes textOf (zadazor::ParameterText text)
{
    const auto attributes = juce::AudioParameterFloatAttributes();

    if (text == zadazor::ParameterText::semitones)
        return attributes.withStringFromValueFunction (semitoneText).withValueFromStringFunction (leadingNumber);

    return attributes.withStringFromValueFunction (percentText).withValueFromStringFunction (percentValue);
}

std::unique_ptr<juce::RangedAudioParameter> parameterOf (const zadazor::ParameterDefinition& definition)
{
    const juce::ParameterID id { definition.id, ParameterIds::versionHint };

    if (definition.isSwitch())
        return std::make_unique<juce::AudioParameterBool> (id, definition.name, zadazor::switchIsOn (definition.defaultValue),
                                                           juce::AudioParameterBoolAttributes());

    return std::make_unique<juce::AudioParameterFloat> (
        id, definition.name, juce::NormalisableRange<float> (definition.minimum, definition.maximum, definition.step, 1.0f),
        definition.defaultValue, textOf (definition.text));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : zadazor::parameterTable)
        layout.add (parameterOf (definition));

    return layout;
}
