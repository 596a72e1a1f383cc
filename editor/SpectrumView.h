#pragma once

#include "engine/DisplayLevels.h"
#include "engine/FreezeEngine.h"

#include <juce_graphics/juce_graphics.h>

/** The spectrum panel's contents: its labels, the engine's state in words, the plot's grid and
    the live and held traces over the display bands, low frequencies on the left. */
namespace editor
{
/** The engine's state as the panel names it. */
const char* statusText (zadazor::EngineStatus status);

/** Paints the panel's contents over its background, from the levels the engine published. */
void paintSpectrum (juce::Graphics& g, zadazor::EngineStatus status, const zadazor::DisplayLevels& levels);
} // namespace editor
