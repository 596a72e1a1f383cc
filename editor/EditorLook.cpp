/*
 * Draws the editor's two custom controls from the shared palette, without images. A knob is
 * painted back to front, from its track and value arcs to the cap and pointer, all placed from one
 * centre and radius. The freeze button takes its whole appearance from its toggle state, then
 * adjusts it for mouse and keyboard focus.
 */
#include "editor/EditorLook.h"

#include "editor/Fonts.h"

#include <cmath>

namespace editor
{
void TapeKnobs::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    constexpr float smallestRadius = 5.0f;
    constexpr float arcThickness = 2.5f;

    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    // The 6 pixel margin leaves room for the arc's stroke; an area of 118 by 61 gives a radius of
    // 24.5.
    const auto radius = (float) juce::jmin (width, height) * 0.5f - 6.0f;

    if (radius < smallestRadius)
        return;

    // Maps the 0..1 position linearly onto the sweep, so the value arc and the pointer end at the
    // same angle.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType arcStroke (arcThickness, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (ink.withAlpha (0.19f));
    g.strokePath (track, arcStroke);

    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, angle, true);
        g.setColour (mint);
        g.strokePath (value, arcStroke);
    }

    const auto r = radius - 5.0f;

    // A dark disc one pixel larger in radius and centred two pixels lower, so it shows mostly as a
    // shadow under the cap.
    g.setColour (background);
    g.fillEllipse (cx - r - 1.0f, cy - r + 1.0f, 2.0f * r + 2.0f, 2.0f * r + 2.0f);

    // Lit from the top.
    g.setGradientFill (juce::ColourGradient (mint.brighter (0.18f), cx, cy - r,
                                             mint.darker (0.39f), cx, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    const auto pointerLength = r - 5.0f;
    g.setColour (background);
    // Angles run clockwise from twelve o'clock, hence sine for x and minus cosine for y: angle 0
    // points straight up.
    g.drawLine (cx, cy, cx + std::sin (angle) * pointerLength, cy - std::cos (angle) * pointerLength,
                arcThickness);
}

FreezeButton::FreezeButton() : juce::TextButton ("Freeze")
{
    setClickingTogglesState (true);
}

void FreezeButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    constexpr float cornerSize = 8.0f;
    constexpr float dotLeft = 14.0f;
    constexpr float dotSize = 8.0f;
    constexpr int captionLeft = 14;

    const auto on = getToggleState();
    const auto bounds = getLocalBounds().toFloat().reduced (1.0f);

    auto fill = on ? mint : panel;

    // Pressed is tested first because a pressed button is usually highlighted too.
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.18f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (mint);
    // The thicker outline is the only sign of keyboard focus.
    g.drawRoundedRectangle (bounds, cornerSize, hasKeyboardFocus (true) ? 2.5f : 1.0f);

    const auto dotY = bounds.getY() + bounds.getHeight() * 0.5f - dotSize * 0.5f;
    g.setColour (on ? background : mint);

    if (on)
        g.fillEllipse (dotLeft, dotY, dotSize, dotSize);
    else
        g.drawEllipse (dotLeft, dotY, dotSize, dotSize, 1.3f);

    // Dot and caption turn dark when on, to stand out against the mint fill.
    g.setColour (on ? background : ink);
    g.setFont (editorFont (15.0f, juce::Font::bold));
    // Trimming the left edge moves the caption's centre 7 pixels right, away from the dot.
    g.drawText (on ? "FREEZE  ON" : "FREEZE  OFF", getLocalBounds().withTrimmedLeft (captionLeft),
                juce::Justification::centred, true);
}
} // namespace editor
