/*
 * Builds the plug-in's editor window and ties its controls to the processor's parameters. The
 * knobs are chosen from the parameter table at compile time, and attachments then carry values
 * both ways between each control and its parameter. The spectrum takes another path: a timer
 * repaints its panel, and each paint reads the engine's current status and levels from the
 * processor.
 */
#include "plugin/ZadazorKeep.h"

#include "editor/EditorLayout.h"
#include "editor/EditorLook.h"
#include "editor/Fonts.h"
#include "editor/SpectrumView.h"
#include "plugin/ParameterIds.h"

#include <array>
#include <memory>

namespace
{
using namespace editor;

// A knob for every parameter but the switch, in the host's order.
constexpr int numKnobs = [] {
    // Counted separately because the array below needs its size as a compile-time constant.
    int count = 0;

    for (const auto& definition : zadazor::parameterTable)
        count += definition.isSwitch() ? 0 : 1;

    return count;
}();

// Pointers into the parameter table, in table order. The position in this list is also the index
// of the slider, its attachment and its layout column, so all of them must use the same order.
constexpr auto knobs = [] {
    std::array<const zadazor::ParameterDefinition*, numKnobs> list {};
    size_t next = 0;

    for (const auto& definition : zadazor::parameterTable)
        if (! definition.isSwitch())
            list[next++] = &definition;

    return list;
}();

class ZadazorEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    // The owner is kept by reference and must outlive the editor.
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
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout::knobTextBoxWidth, layout::knobTextBoxHeight);
            slider.setColour (juce::Slider::textBoxTextColourId, ink);
            slider.setColour (juce::Slider::textBoxBackgroundColourId, background);
            slider.setColour (juce::Slider::textBoxOutlineColourId, mint.withAlpha (0.2f));
            slider.setColour (juce::Slider::textBoxHighlightColourId, mint.darker (0.5f));
            addAndMakeVisible (slider);
            // The attachment takes the slider's range and current value from the parameter, so
            // neither is set here.
            sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processorRef.parameterState(), knobs[i]->id, slider);
        }

        // Setting the size calls resized(), which places the controls.
        setSize (layout::width, layout::height);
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

        g.fillAll (background);

        g.setColour (ink);
        g.setFont (editorFont (30.0f, juce::Font::bold));
        g.drawText (ZadazorKeep::pluginName, layout::title, juce::Justification::centredLeft, ellipsis);

        g.setColour (mint);
        g.setFont (editorFont (12.0f, juce::Font::bold));
        g.drawText ("STEREO SPECTRAL FREEZE", layout::subtitle, juce::Justification::centredLeft, ellipsis);

        // Both panels go down before the spectrum and captions, which are drawn on top of them.
        g.setColour (panel);
        g.fillRoundedRectangle (layout::spectrumPanel.toFloat(), layout::panelCorner);
        g.fillRoundedRectangle (layout::controlsPanel, layout::panelCorner);

        // Status and levels are read afresh on each paint; nothing is cached in the editor.
        paintSpectrum (g, processorRef.engineStatus(), processorRef.displayLevels());

        g.setColour (ink);
        g.setFont (editorFont (14.0f, juce::Font::bold));

        // Captions are painted here rather than being child components, so they have to use the
        // same index as the knob below them.
        for (size_t i = 0; i < knobs.size(); ++i)
            g.drawText (juce::String (knobs[i]->name).toUpperCase(), layout::knobCaption ((int) i),
                        juce::Justification::centred, ellipsis);
    }

    void resized() override
    {
        freezeButton.setBounds (layout::freezeButton);

        for (size_t i = 0; i < sliders.size(); ++i)
            sliders[i].setBounds (layout::knob ((int) i));
    }

    void timerCallback() override
    {
        // Only the spectrum panel is invalidated, so the 30 repaints a second leave the rest of
        // the window alone; the controls repaint themselves when they change.
        repaint (layout::spectrumPanel);
    }

private:
    ZadazorKeep& processorRef;
    // Declaration order matters from here on. Members are destroyed in reverse, so each attachment
    // goes before the control it listens to, and the sliders go before the look they draw with.
    // The freeze attachment also needs its button already built when the constructor's initialiser
    // list reaches it.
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
    // The caller takes ownership of the returned editor, as JUCE expects.
    return new ZadazorEditor (*this);
}
