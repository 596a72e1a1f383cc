#include "plugin/ZadazorKeep.h"

#include "editor/Fonts.h"
#include "plugin/ParameterIds.h"

#include <array>
#include <cmath>
#include <memory>

namespace
{
const juce::Colour background { 0xff101923 };
const juce::Colour ink { 0xffecf4ed };
const juce::Colour ice { 0xffb7d8ee };
const juce::Colour panel { 0xff192634 };
const juce::Colour mint { 0xff9ed8bd };

// A knob for every parameter but the switch, in the host's order.
constexpr int numKnobs = [] {
    int count = 0;

    for (const auto& definition : zadazor::parameterTable)
        count += definition.isSwitch() ? 0 : 1;

    return count;
}();

constexpr auto knobs = [] {
    std::array<const zadazor::ParameterDefinition*, numKnobs> list {};
    size_t next = 0;

    for (const auto& definition : zadazor::parameterTable)
        if (! definition.isSwitch())
            list[next++] = &definition;

    return list;
}();

constexpr int knobLeft = 65;
constexpr int knobSpacing = 186;
constexpr int knobWidth = 118;

int knobX (int index)
{
    return knobLeft + knobSpacing * index;
}

// The spectrum panel is the only part of the window that changes without a control moving.
const juce::Rectangle<int> spectrumPanel { 28, 86, 564, 176 };
const juce::Rectangle<float> spectrumArea { 44.0f, 118.0f, 532.0f, 114.0f };

using zadazor::EngineStatus;
using Levels = std::array<float, zadazor::numBands>;

// The audio thread rewrites the levels while the editor paints; every band is its own atomic
// value, so one paint may mix bands of two neighbouring hops, which nobody can see.
Levels loadLevels (const zadazor::DisplayLevels& published, float (zadazor::DisplayLevels::*level) (int) const noexcept)
{
    Levels levels;

    for (size_t band = 0; band < levels.size(); ++band)
        levels[band] = (published.*level) ((int) band);

    return levels;
}

const char* statusText (EngineStatus status)
{
    switch (status)
    {
        case EngineStatus::WaitingForFrame: return "WAITING FOR FRAME";
        case EngineStatus::Holding:         return "HELD SPECTRUM";
        case EngineStatus::Releasing:       return "RELEASING";
        case EngineStatus::Ready:           break;
    }

    return "HOLD READY";
}

bool showsHeldTrace (EngineStatus status)
{
    return status == EngineStatus::Holding || status == EngineStatus::Releasing;
}

// Level 0 sits one pixel above the bottom of the area and level 1 one pixel below its top, so
// neither end of the range disappears under the area's edge.
void drawSpectrumTrace (juce::Graphics& g, juce::Rectangle<float> area, const float* levels,
                        juce::Colour colour, bool filled)
{
    constexpr int lastBand = zadazor::numBands - 1;
    const auto left = area.getX();
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    const auto bottom = area.getBottom();

    juce::Path trace;

    for (int band = 0; band <= lastBand; ++band)
    {
        const auto x = left + ((float) band * width) / (float) lastBand;
        const auto y = (bottom - 1.0f) - (height - 2.0f) * levels[band];

        if (band == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    if (filled)
    {
        auto fill = trace;
        fill.lineTo (left + width, bottom);
        fill.lineTo (left, bottom);
        fill.closeSubPath();
        g.setColour (colour.withAlpha (0.2f));
        g.fillPath (fill);
    }

    g.setColour (colour);
    g.strokePath (trace, juce::PathStrokeType (filled ? 2.0f : 1.5f));
}

struct TapeKnobs : public juce::LookAndFeel_V4
{
    ~TapeKnobs() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override
    {
        constexpr float smallestRadius = 5.0f;
        constexpr float arcThickness = 2.5f;

        const auto cx = (float) x + (float) width * 0.5f;
        const auto cy = (float) y + (float) height * 0.5f;
        const auto radius = (float) juce::jmin (width, height) * 0.5f - 6.0f;

        if (radius < smallestRadius)
            return;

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

        g.setColour (background);
        g.fillEllipse (cx - r - 1.0f, cy - r + 1.0f, 2.0f * r + 2.0f, 2.0f * r + 2.0f);

        // Lit from the top.
        g.setGradientFill (juce::ColourGradient (mint.brighter (0.18f), cx, cy - r,
                                                 mint.darker (0.39f), cx, cy + r, false));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

        const auto pointerLength = r - 5.0f;
        g.setColour (background);
        g.drawLine (cx, cy, cx + std::sin (angle) * pointerLength, cy - std::cos (angle) * pointerLength,
                    arcThickness);
    }
};

struct FreezeButton : public juce::TextButton
{
    FreezeButton() : juce::TextButton ("Freeze")
    {
        setClickingTogglesState (true);
    }

    ~FreezeButton() override = default;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override
    {
        constexpr float cornerSize = 8.0f;
        constexpr float dotLeft = 14.0f;
        constexpr float dotSize = 8.0f;
        constexpr int captionLeft = 14;

        const auto on = getToggleState();
        const auto bounds = getLocalBounds().toFloat().reduced (1.0f);

        auto fill = on ? mint : panel;

        if (shouldDrawButtonAsDown)
            fill = fill.darker (0.18f);
        else if (shouldDrawButtonAsHighlighted)
            fill = fill.brighter (0.1f);

        g.setColour (fill);
        g.fillRoundedRectangle (bounds, cornerSize);

        g.setColour (mint);
        g.drawRoundedRectangle (bounds, cornerSize, hasKeyboardFocus (true) ? 2.5f : 1.0f);

        const auto dotY = bounds.getY() + bounds.getHeight() * 0.5f - dotSize * 0.5f;
        g.setColour (on ? background : mint);

        if (on)
            g.fillEllipse (dotLeft, dotY, dotSize, dotSize);
        else
            g.drawEllipse (dotLeft, dotY, dotSize, dotSize, 1.3f);

        g.setColour (on ? background : ink);
        g.setFont (editorFont (15.0f, juce::Font::bold));
        g.drawText (on ? "FREEZE  ON" : "FREEZE  OFF", getLocalBounds().withTrimmedLeft (captionLeft),
                    juce::Justification::centred, true);
    }
};

class ZadazorEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit ZadazorEditor (ZadazorKeep& owner)
        : juce::AudioProcessorEditor (owner),
          processorRef (owner),
          freezeAttachment (processorRef.parameterState(), ParameterIds::freeze, freezeButton)
    {
        addAndMakeVisible (freezeButton);

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            auto& slider = sliders[i];
            slider.setName (knobs[i]->name);
            slider.setLookAndFeel (&tapeKnobs);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 20);
            slider.setColour (juce::Slider::textBoxTextColourId, ink);
            slider.setColour (juce::Slider::textBoxBackgroundColourId, background);
            slider.setColour (juce::Slider::textBoxOutlineColourId, mint.withAlpha (0.2f));
            slider.setColour (juce::Slider::textBoxHighlightColourId, mint.darker (0.5f));
            addAndMakeVisible (slider);
            sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processorRef.parameterState(), knobs[i]->id, slider);
        }

        setSize (620, 414);
        startTimerHz (30);
    }

    ~ZadazorEditor() override
    {
        // The timer could otherwise fire into a half-destroyed editor, and the sliders must
        // let go of tapeKnobs before it is destroyed.
        stopTimer();

        for (auto& slider : sliders)
            slider.setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        constexpr auto ellipsis = true;
        constexpr float panelCorner = 10.0f;

        g.fillAll (background);

        g.setColour (ink);
        g.setFont (editorFont (30.0f, juce::Font::bold));
        g.drawText (ZadazorKeep::pluginName, juce::Rectangle<int> (28, 14, 390, 38),
                    juce::Justification::centredLeft, ellipsis);

        g.setColour (mint);
        g.setFont (editorFont (12.0f, juce::Font::bold));
        g.drawText ("STEREO SPECTRAL FREEZE", juce::Rectangle<int> (30, 54, 330, 16),
                    juce::Justification::centredLeft, ellipsis);

        g.setColour (panel);
        g.fillRoundedRectangle (spectrumPanel.toFloat(), panelCorner);
        g.fillRoundedRectangle (28.0f, 274.0f, 564.0f, 124.0f, panelCorner);

        g.setFont (editorFont (12.0f, juce::Font::bold));
        g.setColour (ice);
        g.drawText ("LIVE INPUT", juce::Rectangle<int> (44, 93, 92, 19), juce::Justification::centredLeft, ellipsis);

        g.setColour (mint);
        const auto status = processorRef.engineStatus();
        g.drawText (statusText (status), juce::Rectangle<int> (375, 93, 201, 19),
                    juce::Justification::centredRight, ellipsis);

        g.setColour (background);
        g.fillRect (spectrumArea);

        g.setColour (ink.withAlpha (0.13f));

        for (int k = 0; k < 3; ++k)
        {
            g.drawHorizontalLine (146 + 28 * k, spectrumArea.getX(), spectrumArea.getRight());
            g.drawVerticalLine (177 + 133 * k, spectrumArea.getY(), spectrumArea.getBottom());
        }

        const auto& levels = processorRef.displayLevels();

        if (showsHeldTrace (status))
            drawSpectrumTrace (g, spectrumArea, loadLevels (levels, &zadazor::DisplayLevels::heldLevel).data(), mint, true);

        drawSpectrumTrace (g, spectrumArea, loadLevels (levels, &zadazor::DisplayLevels::liveLevel).data(), ice, false);

        g.setColour (ink);
        g.setFont (editorFont (11.0f, juce::Font::plain));
        g.drawText ("LOW", juce::Rectangle<int> (44, 235, 70, 17), juce::Justification::centredLeft, ellipsis);
        g.drawText ("HIGH", juce::Rectangle<int> (506, 235, 70, 17), juce::Justification::centredRight, ellipsis);

        g.setFont (editorFont (14.0f, juce::Font::bold));

        for (size_t i = 0; i < knobs.size(); ++i)
            g.drawText (juce::String (knobs[i]->name).toUpperCase(), juce::Rectangle<int> (knobX ((int) i), 281, knobWidth, 22),
                        juce::Justification::centred, ellipsis);
    }

    void resized() override
    {
        freezeButton.setBounds (438, 24, 154, 44);

        for (size_t i = 0; i < sliders.size(); ++i)
            sliders[i].setBounds (knobX ((int) i), 305, knobWidth, 81);
    }

    void timerCallback() override
    {
        repaint (spectrumPanel);
    }

private:
    ZadazorKeep& processorRef;
    TapeKnobs tapeKnobs;
    FreezeButton freezeButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment freezeAttachment;
    std::array<juce::Slider, numKnobs> sliders;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numKnobs> sliderAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZadazorEditor)
};
} // namespace

juce::AudioProcessorEditor* ZadazorKeep::createEditor()
{
    return new ZadazorEditor (*this);
}
