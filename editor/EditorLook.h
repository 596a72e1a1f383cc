#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look: its palette, the knobs' look-and-feel and the freeze toggle. */
namespace editor
{
inline const juce::Colour background { 0xff101923 };
inline const juce::Colour ink { 0xffecf4ed };
inline const juce::Colour ice { 0xffb7d8ee };
inline const juce::Colour panel { 0xff192634 };
inline const juce::Colour mint { 0xff9ed8bd };

/** Rotary knobs as a track arc, a value arc in mint and a lit cap with a pointer. */
struct TapeKnobs : public juce::LookAndFeel_V4
{
    ~TapeKnobs() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

/** The freeze switch: a rounded toggle with a dot and its state in words. */
struct FreezeButton : public juce::TextButton
{
    FreezeButton();
    ~FreezeButton() override = default;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
} // namespace editor
