#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Opens the plug-in's editor as a host does, writes a PNG of it as it looks now and closes it
    again. Needs no display. Throws RenderError. */
void writeEditorPicture (juce::AudioProcessor& plugin, const juce::File& file);
