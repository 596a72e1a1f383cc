// The held sound in the saved state while audio runs: saves and restores on the host's main
// thread against the audio thread that holds the sound.
#include "PluginFixture.h"

#include "plugin/HeldSoundElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
constexpr int blockSize = 512;

// Two chords of slow sines, so that a jump between neighbouring samples stands out.
void fillChord (juce::AudioBuffer<float>& block, long long start, float pitch)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto t = static_cast<float> (start + i);
        block.setSample (0, i, 0.3f * std::sin (pitch * 0.0313f * t) + 0.2f * std::sin (pitch * 0.0469f * t));
        block.setSample (1, i, 0.3f * std::sin (pitch * 0.0394f * t) + 0.2f * std::sin (pitch * 0.0591f * t));
    }
}

std::unique_ptr<ZadazorKeep> holdingChord (float pitch)
{
    auto processor = makeProcessor();
    setValues (*processor, { 1.0f, 0.0f, 0.0f, 1.0f });
    processor->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (long long start = 0; start < 24 * blockSize; start += blockSize)
    {
        fillChord (block, start, pitch);
        processor->processBlock (block, midi);
    }

    return processor;
}

juce::MemoryBlock stateOf (ZadazorKeep& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::unique_ptr<zadazor::HeldSound> heldSoundIn (const juce::MemoryBlock& state)
{
    auto sound = std::make_unique<zadazor::HeldSound>();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

    if (xml == nullptr || ! HeldSoundElement::read (*xml, *sound))
        return nullptr;

    return sound;
}

bool sameCapture (const zadazor::HeldSound& a, const zadazor::HeldSound& b)
{
    return std::memcmp (a.captured, b.captured, sizeof (a.captured)) == 0
           && std::memcmp (a.phaseSteps, b.phaseSteps, sizeof (a.phaseSteps)) == 0
           && std::memcmp (a.powers, b.powers, sizeof (a.powers)) == 0;
}

// Every save while the audio thread holds and advances the sound is whole: the frame of the one
// capture, playable phases; restores of that state in between are taken without waiting.
TEST (HeldStateWhileAudioRuns, SavesAndRestoresOnAnotherThreadAreWhole)
{
    auto processor = holdingChord (1.0f);
    const auto initial = stateOf (*processor);
    const auto captured = heldSoundIn (initial);
    ASSERT_NE (captured, nullptr);

    std::atomic<bool> playing { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int n = 0; n < 300; ++n)
        {
            block.clear();
            processor->processBlock (block, midi);
        }

        playing = false;
    });

    int saves = 0;

    for (; playing || saves < 10; ++saves)
    {
        const auto sound = heldSoundIn (stateOf (*processor));
        ASSERT_NE (sound, nullptr);
        ASSERT_TRUE (sameCapture (*sound, *captured));

        if (saves % 4 == 0)
            processor->setStateInformation (initial.getData(), static_cast<int> (initial.getSize()));
    }

    audio.join();
    EXPECT_EQ (processor->engineStatus(), zadazor::EngineStatus::Holding);
}

// Restores that alternate between a held sound and word to capture afresh, against saves on a
// third thread: a save carries a held sound whole or none at all, never a blank one.
TEST (HeldStateWhileAudioRuns, SavesBesideRestoresCarryTheSoundWholeOrNone)
{
    auto processor = holdingChord (1.0f);
    const auto withSound = stateOf (*processor);
    const auto captured = heldSoundIn (withSound);
    ASSERT_NE (captured, nullptr);

    auto xml = juce::AudioProcessor::getXmlFromBinary (withSound.getData(), static_cast<int> (withSound.getSize()));
    ASSERT_NE (xml, nullptr);
    xml->deleteAllChildElementsWithTagName (HeldSoundElement::tagName);
    juce::MemoryBlock withoutSound;
    juce::AudioProcessor::copyXmlToBinary (*xml, withoutSound);

    std::atomic<bool> running { true };
    const auto restore = [&processor] (const juce::MemoryBlock& state) {
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    };
    std::thread restores ([&] {
        for (int n = 0; n < 400; ++n)
            restore (n % 2 == 0 ? withoutSound : withSound);

        running = false;
    });
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (long long start = 0; running; start += blockSize)
        {
            fillChord (block, start, 1.0f);
            processor->processBlock (block, midi);
        }
    });

    for (int saves = 0; running || saves < 10; ++saves)
    {
        const auto saved = stateOf (*processor);
        const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (savedXml, nullptr);

        // The sound restored, or one the engine captured afresh from the chord; a blank one
        // has no energy at all.
        if (savedXml->getChildByName (HeldSoundElement::tagName) != nullptr)
        {
            const auto sound = heldSoundIn (saved);
            ASSERT_NE (sound, nullptr);
            ASSERT_TRUE (std::any_of (std::begin (sound->powers), std::end (sound->powers), [] (float p) { return p > 0.0f; }));
        }
    }

    restores.join();
    audio.join();
}

// Restored while another sound plays, the new sound comes in through the overlapping frames:
// while both sound, no step between neighbouring samples is much larger than the largest in
// either steady sound; a cut, or a frame dropped, would step by the sounds' whole amplitude.
TEST (HeldStateWhileAudioRuns, ARestoreChangesTheHeldSoundWithoutAClick)
{
    const auto other = stateOf (*holdingChord (1.7f));
    auto processor = holdingChord (1.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    float steadyStep = 0.0f, switchStep = 0.0f;
    float previous[2] = { 0.0f, 0.0f };

    for (int n = 0; n < 40; ++n)
    {
        if (n == 12)
            processor->setStateInformation (other.getData(), static_cast<int> (other.getSize()));

        block.clear();
        processor->processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto step = std::abs (block.getSample (ch, i) - previous[ch]);
                previous[ch] = block.getSample (ch, i);

                // Both sounds alone, and the frames that overlap both.
                if (n >= 1 && n < 12)
                    steadyStep = std::max (steadyStep, step);
                else if (n >= 12 && n < 20)
                    switchStep = std::max (switchStep, step);
                else if (n >= 20)
                    steadyStep = std::max (steadyStep, step);
            }
        }
    }

    EXPECT_GT (steadyStep, 0.001f);
    EXPECT_LE (switchStep, 1.25f * steadyStep);
    ASSERT_NE (heldSoundIn (stateOf (*processor)), nullptr);
    EXPECT_TRUE (sameCapture (*heldSoundIn (stateOf (*processor)), *heldSoundIn (other)));
}
} // namespace
