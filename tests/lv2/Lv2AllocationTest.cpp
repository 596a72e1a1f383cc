// Proves through the built LV2 bundle that run() never touches the heap on the audio thread.
#include "AudioThreadAllocations.h"
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Every heap call inside run() counts, JUCE's LV2 client around the processor included. The
// parameters change through their control ports in every block, the freeze runs through waiting,
// holding, releasing and back to live, and the host's bypass switches on and off.
TEST (Lv2AudioThread, RunAllocatesNothingOnTheAudioThreadAtAnyBlockSize)
{
    for (const int blockSize : { 32, 441, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        Lv2Instance lv2 (48000.0, blockSize);
        std::vector<float> left (static_cast<std::size_t> (blockSize)), right (left.size()), outLeft (left.size()), outRight (left.size());
        std::size_t heapCalls = 0;
        lv2.activate();
        const long long length = 24000;

        std::thread audioThread ([&] {
            for (long long start = 0; start < length; start += blockSize)
            {
                for (std::size_t i = 0; i < left.size(); ++i)
                {
                    const auto x = static_cast<float> (start + static_cast<long long> (i));
                    left[i] = 0.5f * std::sin (0.031f * x);
                    right[i] = 0.4f * std::sin (0.057f * x);
                }

                const auto block = start / blockSize;
                lv2.set ("freeze", start < 12000 ? 1.0f : 0.0f);
                lv2.set ("shift", block % 2 == 0 ? -6.0f : 6.0f);
                lv2.set ("blur", 60.0f);
                lv2.set ("gain", 90.0f);

                // Hosts that once knew the parameters as patch parameters may still send them.
                if (block % 3 == 0)
                    lv2.sendPatchSet ("shift", 3.0f);
                lv2.setEnabled (block % 16 < 12);

                const AudioThreadAllocations::Scope scope;
                lv2.run (left.data(), right.data(), outLeft.data(), outRight.data(), blockSize);
                heapCalls += scope.calls();
            }
        });
        audioThread.join();

        EXPECT_EQ (heapCalls, 0u);

        // The count does see the module's own allocations: saving a state makes some.
        const AudioThreadAllocations::Scope scope;
        lv2.saveState();
        EXPECT_GT (scope.calls(), 0u);
    }
}
// A host that runs more samples than it prepared the instance for, past the bound it stated or
// beyond the length prepared when it states none: run() still allocates nothing.
TEST (Lv2AudioThread, RunsLongerThanPreparedAllocateNothing)
{
    const struct
    {
        int bound, runLength;
    } runs[] = { { Lv2Instance::noStatedBound, 4097 }, { Lv2Instance::noStatedBound, 8192 }, { Lv2Instance::noStatedBound, 16384 }, { 256, 257 }, { 256, 1024 } };

    for (const auto& [bound, runLength] : runs)
    {
        SCOPED_TRACE ("bound " + std::to_string (bound) + ", runs of " + std::to_string (runLength));
        Lv2Instance lv2 (48000.0, bound);
        std::vector<float> left (static_cast<std::size_t> (runLength), 0.25f), right (left), outLeft (left.size()), outRight (left.size());
        std::size_t heapCalls = 0;
        lv2.activate();

        std::thread audioThread ([&] {
            for (int run = 0; run < 4; ++run)
            {
                lv2.set ("freeze", run % 2 == 0 ? 1.0f : 0.0f);
                const AudioThreadAllocations::Scope scope;
                lv2.run (left.data(), right.data(), outLeft.data(), outRight.data(), runLength);
                heapCalls += scope.calls();
            }
        });
        audioThread.join();

        EXPECT_EQ (heapCalls, 0u);
    }
}
} // namespace
