// Automation through the raw VST3 interface: a point lands on its own sample, whatever blocks the
// host cuts the stream into, and a block crowded with points stays bounded.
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

// Points at odd samples, in time order: freeze on, a shift that moves on two neighbouring
// samples, blur and mix while holding, a bypass over the held sound, freeze off and on again
// inside one block of 4096, and a point on a block's first sample (24576 = 6 × 4096).
const std::vector<Automation> session {
    { 0, "Mix", 0.8 },
    { 0, "Blur", 0.2 },
    { 3001, "Freeze", 1.0 },
    { 7777, "Shift", 0.9 },
    { 7778, "Shift", 0.1 },
    { 9999, "Blur", 0.7 },
    { 12345, "Bypass", 1.0 },
    { 13001, "Mix", 0.3 },
    { 17001, "Bypass", 0.0 },
    { 20483, "Freeze", 0.0 },
    { 21011, "Mix", 1.0 },
    { 23000, "Freeze", 1.0 },
    { 24576, "Shift", 0.6 },
    { 26003, "Blur", 0.0 },
};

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
