// Proves that the processor's audio callbacks never touch the heap, through every state of the
// freeze and across the host's bypass, with parameters changed between blocks the way a host
// automates them.
#include "AllocationCounter.h"
#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
TEST (RealTimeSafety, ProcessBlockAllocatesNothingInAnyState)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (64);

    struct Phase
    {
        int blocks;
        Values values;
        bool bypassed = false;
        bool restoresItsState = false;
    };

    // Waiting for the ring to fill, live with and without blur, capture and holding with
    // blur and shift, taking back the held sound of a restored state, releasing back to live.
    const Phase phases[] = {
        { 1, { 1.0f, 7.0f, 1.0f, 1.0f } },
        { 2, { 0.0f, 0.0f, 1.0f, 0.5f } },
        { 1, { 0.0f, 0.0f, 0.0f, 1.0f } },
        { 12, { 1.0f, 7.0f, 1.0f, 1.0f } },
        { 6, { 1.0f, -5.0f, 0.3f, 0.8f } },
        { 2, { 1.0f, -5.0f, 0.3f, 0.8f }, false, true },
        { 3, { 1.0f, -5.0f, 0.3f, 0.8f }, true },
        { 2, { 1.0f, 3.0f, 0.3f, 0.8f } },
        { 12, { 0.0f, 0.0f, 0.0f, 1.0f } },
        { 2, { 0.0f, 0.0f, 0.0f, 1.0f }, true },
    };

    std::array<bool, 4> seen {};
    std::size_t allocations = 0;
    int sample = 0;

    for (const auto& phase : phases)
    {
        setValues (*processor, phase.values);

        if (phase.restoresItsState)
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            ASSERT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, int (state.getSize()) - 9).contains ("<HELD "))
                << "a held sound is on its way back";
            processor->setStateInformation (state.getData(), int (state.getSize()));
        }

        for (int b = 0; b < phase.blocks; ++b)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
            {
                buffer.setSample (0, i, 0.5f * std::sin (0.031f * float (sample)));
                buffer.setSample (1, i, 0.4f * std::sin (0.057f * float (sample)));
            }

            midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 5);

            {
                const AllocationCounter::Scope scope;
                if (phase.bypassed)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
                allocations += scope.allocations();
            }

            seen[size_t (processor->engineStatus())] = true;
        }
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (seen, (std::array<bool, 4> { true, true, true, true })) << "every engine state was reached";
}
} // namespace
