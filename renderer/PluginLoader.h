#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Loads the plug-in from a VST3 bundle through JUCE's VST3 hosting, as a DAW does; throws
    RenderError when the bundle is missing, unloadable or holds some other plug-in. */
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle);
