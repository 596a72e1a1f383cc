#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host's parameters, one for each row of the parameter table, in its order, each reading
    and writing its value as text in the units a person reads. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
