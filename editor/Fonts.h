#pragma once

#include <juce_graphics/juce_graphics.h>

/** A font of the default sans-serif typeface with the given height and style flags
    (juce::Font::bold, juce::Font::plain). JUCE 8 measures fonts differently unless told to
    keep the legacy metrics, which are the ones JUCE 7 draws with, so the editor looks the
    same on both. */
inline juce::Font editorFont (float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, styleFlags);
#endif
}
