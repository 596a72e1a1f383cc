#pragma once

#include "engine/DisplayLevels.h"
#include "engine/FreezeEngine.h"

#include <juce_graphics/juce_graphics.h>

/** What the spectrum panel draws: its captions, a status line, the plot's grid, and a trace each
    for the live and the held levels, low frequencies on the left. */
namespace editor
{
/** Paints the panel's contents over its background, from the levels the engine published. */
void paintSpectrum (juce::Graphics& g, zadazor::EngineStatus status, const zadazor::DisplayLevels& levels);
} // namespace editor
