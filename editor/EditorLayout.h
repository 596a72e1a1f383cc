/*
 * Fixed pixel geometry shared by the code that places the controls and the code that paints the
 * panels behind them. Plain constants place the single items, while two functions work out a knob
 * column's caption and control from the same index, so the two stay aligned.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where everything in the editor's fixed window sits, in pixels from its top left. */
namespace editor::layout
{
inline constexpr int width = 620;
inline constexpr int height = 414;

inline const juce::Rectangle<int> title { 28, 14, 390, 38 };
inline const juce::Rectangle<int> subtitle { 30, 54, 330, 16 };
inline const juce::Rectangle<int> freezeButton { 438, 24, 154, 44 };
inline constexpr float panelCorner = 10.0f;

// The spectrum panel is the only part of the window that changes without a control moving.
inline const juce::Rectangle<int> spectrumPanel { 28, 86, 564, 176 };
inline const juce::Rectangle<float> spectrumArea { 44.0f, 118.0f, 532.0f, 114.0f };
inline const juce::Rectangle<int> liveLabel { 44, 93, 92, 19 };
inline const juce::Rectangle<int> statusLabel { 375, 93, 201, 19 };
// The lines cut spectrumArea into quarters: columns at 177, 310 and 443 are 532 / 4 = 133 apart,
// starting from its left edge at 44, and rows at 146, 174 and 202 use 114 / 4 = 28.5 rounded down.
inline constexpr int gridLines = 3;
inline constexpr int firstGridRow = 146;
inline constexpr int gridRowSpacing = 28;
inline constexpr int firstGridColumn = 177;
inline constexpr int gridColumnSpacing = 133;
inline const juce::Rectangle<int> lowLabel { 44, 235, 70, 17 };
inline const juce::Rectangle<int> highLabel { 506, 235, 70, 17 };

inline const juce::Rectangle<float> controlsPanel { 28.0f, 274.0f, 564.0f, 124.0f };
inline constexpr int knobLeft = 65;
inline constexpr int knobSpacing = 186;
inline constexpr int knobWidth = 118;
inline constexpr int knobCaptionTop = 281;
inline constexpr int knobCaptionHeight = 22;
inline constexpr int knobTop = 305;
inline constexpr int knobHeight = 81;
inline constexpr int knobTextBoxWidth = 82;
inline constexpr int knobTextBoxHeight = 20;

inline juce::Rectangle<int> knobCaption (int index)
{
    return { knobLeft + knobSpacing * index, knobCaptionTop, knobWidth, knobCaptionHeight };
}

// Indices 0 to 2 fit: the last of them spans 437 to 555, inside the panel's right edge at 592,
// while index 3 would start at 623, beyond the window.
inline juce::Rectangle<int> knob (int index)
{
    return { knobLeft + knobSpacing * index, knobTop, knobWidth, knobHeight };
}
} // namespace editor::layout
