#include "plugin/ZadazorKeep.h"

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

juce::ParameterID idOf (const char* id)
{
    return { id, ParameterIds::versionHint };
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ZadazorKeep::createParameterLayout()
{
    const auto percent = juce::AudioParameterFloatAttributes()
                             .withStringFromValueFunction (percentText)
                             .withValueFromStringFunction (percentValue);
    const auto semitones = juce::AudioParameterFloatAttributes()
                               .withStringFromValueFunction (semitoneText)
                               .withValueFromStringFunction (leadingNumber);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (ParameterIds::freeze), "Freeze", false,
                                                            juce::AudioParameterBoolAttributes()));
    layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (ParameterIds::shift), "Shift",
                                                             juce::NormalisableRange<float> (-12.0f, 12.0f, 0.01f, 1.0f),
                                                             0.0f, semitones));
    layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (ParameterIds::blur), "Blur",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                                             0.24f, percent));
    layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (ParameterIds::mix), "Mix",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                                             0.35f, percent));
    return layout;
}
