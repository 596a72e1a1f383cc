/*
 * Scans the bundle for its plug-in types and creates an instance of the first one, 48 kHz and 512
 * samples by default. An empty scan yields a blank description, and create drops JUCE's error
 * text.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built bundle the way a DAW does, through JUCE's VST3 hosting.
struct HostedPlugin
{
    static juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZADAZOR_VST3_BUNDLE);
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    static std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (describe(), rate, block, error);
    }
};
