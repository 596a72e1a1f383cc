// Automation through the raw VST3 interface: a point lands on its own sample, whatever blocks the
// host cuts the stream into, and a block crowded with points stays bounded.
#include "AutomatedSong.h"
#include "LoadedPlugin.h"
#include "SameOutput.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int largestBlock = 4096;
constexpr long long length = 30000;

// JUCE's client, as patched here, processes a block in at most this many runs.
constexpr int runsPerBlock = 64;

StereoSignal renderMusic (const std::vector<int>& blockSizes, const std::vector<Automation>& automation)
{
    return renderFresh (music (length), sampleRate, blockSizes, automation);
}

// The song's points, after a mix and a blur set on its first sample.
const std::vector<Automation> session = automatedSong ({ { 0, "Mix", 0.8 }, { 0, "Blur", 0.2 } });

// The reference is the stream cut into single samples, where every point is on a block's start.
TEST (Automation, LandsOnItsSampleWhateverTheBlockSizes)
{
    const auto reference = renderMusic ({ 1 }, session);

    const struct
    {
        const char* what;
        std::vector<int> sizes;
    } blockings[] = {
        { "64", { 64 } },
        { "333", { 333 } },
        { "1024", { 1024 } },
        { "4096", { 4096 } },
        { "random", randomBlockSizes (largestBlock) },
    };

    for (const auto& blocking : blockings)
    {
        SCOPED_TRACE (blocking.what);
        expectSameOutput (renderMusic (blocking.sizes, session), reference);
    }
}

// One block with a mix point on every sample: the first runsPerBlock points land on their
// samples, and the rest wait for the block's end, where the last of them applies.
TEST (Automation, ABlockWithMorePointsThanRunsAppliesTheRestAtItsEnd)
{
    constexpr int blockSize = 512;
    constexpr long long crowdedBlock = 20 * blockSize;
    const auto valueAt = [] (long long offset) { return offset % 2 == 0 ? 0.25 : 0.75 + 0.0001 * double (offset); };

    std::vector<Automation> crowded { { 0, "Mix", 0.5 } }, expected { { 0, "Mix", 0.5 } };

    for (long long offset = 0; offset < blockSize; ++offset)
        crowded.push_back ({ crowdedBlock + offset, "Mix", valueAt (offset) });

    for (long long offset = 0; offset < runsPerBlock; ++offset)
        expected.push_back ({ crowdedBlock + offset, "Mix", valueAt (offset) });

    expected.push_back ({ crowdedBlock + blockSize, "Mix", valueAt (blockSize - 1) });

    expectSameOutput (renderMusic ({ blockSize }, crowded), renderMusic ({ 1 }, expected));
}
} // namespace
