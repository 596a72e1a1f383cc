#include "plugin/ZadazorKeep.h"

juce::AudioProcessorEditor* ZadazorKeep::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
