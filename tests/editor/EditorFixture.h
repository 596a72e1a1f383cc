#pragma once

#include "PluginFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

// The palette as a user sees it, written out independently of the editor's own constants.
namespace Palette
{
const juce::Colour background { 0xff101923 };
const juce::Colour ink { 0xffecf4ed };
const juce::Colour ice { 0xffb7d8ee };
const juce::Colour panel { 0xff192634 };
const juce::Colour mint { 0xff9ed8bd };
} // namespace Palette

// An editor window opened and closed the way a host's plug-in wrapper does it.
class OpenEditor
{
public:
    explicit OpenEditor (ZadazorKeep& owner)
        : processor (owner), editor (owner.createEditorIfNeeded())
    {
    }

    ~OpenEditor()
    {
        processor.editorBeingDeleted (editor.get());
    }

    juce::AudioProcessorEditor& operator*() const { return *editor; }
    juce::AudioProcessorEditor* operator->() const { return editor.get(); }

    juce::Image render() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    // The editor's controls are found by their names, as accessibility clients find them.
    template <typename ComponentType>
    ComponentType& control (const juce::String& name) const
    {
        for (auto* child : editor->getChildren())
            if (child->getName() == name)
                if (auto* typed = dynamic_cast<ComponentType*> (child))
                    return *typed;

        ADD_FAILURE() << "no control named " << name;
        throw std::runtime_error ("missing control");
    }

private:
    ZadazorKeep& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (OpenEditor)
};

// What the engine publishes for the editor to draw: its status and a flat level per trace.
struct Published
{
    zadazor::EngineStatus status = zadazor::EngineStatus::Ready;
    float live = 0.0f;
    float held = 0.0f;
};

// Brings the engine to a status the way a host would, through blocks with the freeze switch on
// or off, then puts the switch back as it was, which leaves the status until the next block.
void playInto (ZadazorKeep& processor, zadazor::EngineStatus status);

// The editor's tests write arbitrary levels, to see exactly where each one is drawn.
inline zadazor::DisplayLevels& publishedLevels (ZadazorKeep& processor)
{
    return ProcessorInternals::levels (processor);
}

inline void publish (ZadazorKeep& processor, const Published& values)
{
    playInto (processor, values.status);

    for (int band = 0; band < zadazor::numBands; ++band)
        publishedLevels (processor).store (band, values.live, values.held);
}

// A held chord over a quieter live input, roughly what the engine shows for a sung note.
void publishPlausibleSpectrum (ZadazorKeep& processor);

// A processor with its editor open.
class EditorTest : public ::testing::Test
{
protected:
    std::unique_ptr<ZadazorKeep> processor = makeProcessor();
    OpenEditor editor { *processor };
};

// Lets the message thread deliver what is queued for it (asynchronous updates, timer ticks)
// until the condition holds; returns whether it did before the deadline.
bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

//==============================================================================
// Translucent colours are blended in 8-bit steps, which can land one away from the exact blend.
constexpr int blendTolerance = 1;

// A pixel that a shape covers only in part gets a coverage quantised to 8 bits, and the line's
// or curve's exact position inside it moves that coverage by a step or two.
constexpr int partialCoverageTolerance = 2;

juce::Colour pixelAt (const juce::Image& image, int x, int y);

// `below` with `above` drawn over it, the way an 8-bit renderer blends.
juce::Colour blend (juce::Colour below, juce::Colour above);

// Each channel (alpha included) within `tolerance` of the expected one.
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

// Whether two images agree everywhere inside `area`; reports the first few differences.
::testing::AssertionResult sameRegion (const juce::Image& actual, const juce::Image& expected,
                                       juce::Rectangle<int> area, int tolerance = 0);

// A copy of `picture` in which `area` is painted afresh with `underneath` and the text, to
// compare with what the editor drew there.
juce::Image withText (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour underneath,
                      const juce::String& text, juce::Font font, juce::Colour colour,
                      juce::Justification justification);
