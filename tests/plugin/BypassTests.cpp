// The host's bypass keeps the plug-in's latency: a bypassed block is its input 2048 samples late,
// switches crossfade, and the processing carries on underneath so that nothing stale plays after.
#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int latency = 2048;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo programme (int length, unsigned seed)
{
    Stereo s { std::vector<float> (size_t (length)), std::vector<float> (size_t (length)) };
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);

    for (int i = 0; i < length; ++i)
    {
        s.left[size_t (i)] = 0.5f * std::sin (0.031f * float (i)) + noise (random);
        s.right[size_t (i)] = 0.4f * std::sin (0.0173f * float (i)) + noise (random);
    }

    return s;
}

// One block of a run: its length, whether the host bypasses it, and the parameters before it.
struct Block
{
    int length;
    bool bypassed;
    Values values;
};

Stereo run (ZadazorKeep& processor, const Stereo& input, const std::vector<Block>& blocks)
{
    Stereo output = input;
    juce::MidiBuffer midi;
    size_t start = 0;

    for (const auto& block : blocks)
    {
        setValues (processor, block.values);
        float* channels[] = { output.left.data() + start, output.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, block.length);

        if (block.bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        start += size_t (block.length);
    }

    return output;
}

int totalLength (const std::vector<Block>& blocks)
{
    int length = 0;
    for (const auto& block : blocks)
        length += block.length;
    return length;
}

TEST (Bypass, AtMixZeroTheOutputIsTheDelayedInputAcrossEverySwitch)
{
    // Random block lengths (some longer than the latency), random bypass switches, and the
    // other parameters moving, the freeze included.
    std::mt19937 random (2024);
    std::uniform_int_distribution<int> length (1, 3000);
    std::bernoulli_distribution flip (0.3);
    std::vector<Block> blocks;
    bool bypassed = true;

    for (int b = 0; b < 120; ++b)
    {
        bypassed = flip (random) ? ! bypassed : bypassed;
        blocks.push_back ({ length (random), bypassed, { float (b / 20 % 2), float (b % 25) - 12.0f, float (b % 7) / 6.0f, 0.0f } });
    }

    const auto input = programme (totalLength (blocks), 5);
    auto processor = makeProcessor();
    setValues (*processor, blocks.front().values);
    processor->prepareToPlay (48000.0, 512);
    const auto output = run (*processor, input, blocks);

    for (size_t i = 0; i < output.left.size(); ++i)
    {
        const auto expectedLeft = i < latency ? 0.0f : input.left[i - latency];
        const auto expectedRight = i < latency ? 0.0f : input.right[i - latency];
        ASSERT_EQ (output.left[i], expectedLeft) << i;
        ASSERT_EQ (output.right[i], expectedRight) << i;
    }
}

TEST (Bypass, ABypassedHeldSoundPlaysOnAfterwardsAsIfNeverBypassed)
{
    // Freeze engages, the host bypasses for a while (the freeze staying on) and un-bypasses.
    // During the bypass the output is exactly the delayed input; a fade after the bypass ends,
    // the output is exactly that of an instance that was never bypassed: still holding, nothing
    // from before the bypass replayed.
    const Values holding { 1.0f, 5.0f, 0.3f, 0.8f };
    std::vector<Block> bypassedRun, plainRun;

    for (int b = 0; b < 60; ++b)
    {
        const bool bypassed = b >= 20 && b < 35;
        const auto values = b < 8 ? Values { 0.0f, 5.0f, 0.3f, 0.8f } : holding;
        bypassedRun.push_back ({ 512, bypassed, values });
        plainRun.push_back ({ 512, false, values });
    }

    const auto input = programme (totalLength (plainRun), 9);
    auto bypassedOnce = makeProcessor();
    auto neverBypassed = makeProcessor();
    bypassedOnce->prepareToPlay (48000.0, 512);
    neverBypassed->prepareToPlay (48000.0, 512);

    const auto withBypass = run (*bypassedOnce, input, bypassedRun);
    const auto without = run (*neverBypassed, input, plainRun);
    const auto fade = 480;

    for (size_t i = 20 * 512 + fade; i < 35 * 512; ++i)
    {
        ASSERT_EQ (withBypass.left[i], input.left[i - latency]) << i;
        ASSERT_EQ (withBypass.right[i], input.right[i - latency]) << i;
    }

    for (size_t i = 35 * 512 + fade; i < withBypass.left.size(); ++i)
    {
        ASSERT_EQ (withBypass.left[i], without.left[i]) << i;
        ASSERT_EQ (withBypass.right[i], without.right[i]) << i;
    }

    EXPECT_EQ (bypassedOnce->engineStatus(), zadazor::EngineStatus::Holding);
}

TEST (Bypass, SwitchingCrossfadesInsteadOfJumping)
{
    // A held chord against a different live input: an instant switch would jump by the
    // difference of the two. The crossfade keeps every step of the output within the steps of
    // the two signals plus their difference spread over the fade.
    const Values holding { 1.0f, 7.0f, 0.0f, 1.0f };
    std::vector<Block> blocks;
    for (int b = 0; b < 40; ++b)
        blocks.push_back ({ 256, b >= 20 && b < 30, b < 6 ? Values { 0.0f, 7.0f, 0.0f, 1.0f } : holding });

    auto input = programme (totalLength (blocks), 3);
    for (size_t i = 6 * 256; i < input.left.size(); ++i)
        input.left[i] = input.right[i] = 0.9f * std::sin (0.2f * float (i));

    auto switched = makeProcessor();
    auto reference = makeProcessor();
    switched->prepareToPlay (48000.0, 256);
    reference->prepareToPlay (48000.0, 256);

    auto unswitchedBlocks = blocks;
    for (auto& block : unswitchedBlocks)
        block.bypassed = false;

    const auto output = run (*switched, input, blocks);
    const auto processed = run (*reference, input, unswitchedBlocks);

    for (const size_t edge : { size_t (20 * 256), size_t (30 * 256) })
    {
        float largestStep = 0.0f, sourceStep = 0.0f, largestGap = 0.0f;

        for (size_t i = edge; i < edge + 600; ++i)
        {
            const auto delayed = input.left[i - latency], delayedBefore = input.left[i - 1 - latency];
            largestStep = std::max (largestStep, std::abs (output.left[i] - output.left[i - 1]));
            sourceStep = std::max ({ sourceStep, std::abs (processed.left[i] - processed.left[i - 1]),
                                     std::abs (delayed - delayedBefore) });
            largestGap = std::max (largestGap, std::abs (processed.left[i] - delayed));
        }

        EXPECT_GT (largestGap, 0.5f) << "the two signals differ, so a jump would show";
        EXPECT_LE (largestStep, sourceStep + largestGap / 480.0f + 1.0e-6f) << "at sample " << edge;
    }
}
} // namespace
