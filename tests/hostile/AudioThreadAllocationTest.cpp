// Proves through the built bundle that process() never touches the heap on the audio thread.
#include "AudioThreadAllocations.h"
#include "LoadedPlugin.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace
{
using namespace Steinberg;

// Every heap call of the module inside process() on the audio thread counts: JUCE's VST3 client
// around the processor as much as the plug-in's own code. Parameters are automated in every
// block, at its start and inside it, where the client cuts the block into runs; every fourth
// block carries a mix point on each of its samples, more than the client makes runs, and every
// third one switches the bypass on and off inside it. The freeze runs through waiting, holding,
// releasing and back to live. The transport plays, loops back every seventh block, so that the
// hops move onto the song's grid, and stops every eleventh.
TEST (AudioThread, ProcessAllocatesNothingOnTheAudioThreadAtAnyBlockSize)
{
    for (const int32 blockSize : { 32, 441, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        LoadedPlugin loaded;
        loaded.plugin.startProcessing (48000.0, blockSize);

        const std::array<Vst::ParamID, 4> ids { loaded.plugin.parameterId ("Freeze"), loaded.plugin.parameterId ("Shift"),
                                                loaded.plugin.parameterId ("Blur"), loaded.plugin.parameterId ("Mix") };
        const auto bypass = loaded.plugin.parameterId ("Bypass");
        vst3host::StereoBlock block (blockSize);
        vst3host::ParameterChanges changes;
        std::size_t heapCalls = 0;
        long long position = 0;

        // Freeze on from the start waits for the first full frame, then holds; off releases
        // back to live. Each phase is longer than the 50 ms crossfade.
        const auto freezeAt = [] (long long sample) { return sample < 12000 ? 1.0 : 0.0; };
        const long long length = 24000;

        std::thread audioThread ([&] {
            while (position < length)
            {
                const auto blockStart = position;
                fillTestSignal (block, blockSize, position);
                changes.clear();

                const double values[] = { freezeAt (blockStart), 0.25 + 0.5 * double ((blockStart / blockSize) % 2), 0.6, 0.9 };

                for (std::size_t i = 0; i < ids.size(); ++i)
                {
                    int32 index = 0;
                    changes.addParameterData (ids[i], index)->addPoint (0, values[i], index);
                }

                const auto blockNumber = blockStart / blockSize;
                int32 index = 0;
                changes.addParameterData (ids[1], index)->addPoint (blockSize / 3 + 1, 0.4, index);

                if (blockNumber % 4 == 0)
                    for (int32 offset = 1; offset < blockSize; ++offset)
                        changes.addParameterData (ids[3], index)->addPoint (offset, offset % 2 == 0 ? 0.9 : 0.8, index);

                if (blockNumber % 3 == 0)
                {
                    auto* queue = changes.addParameterData (bypass, index);
                    queue->addPoint (blockSize / 4, 1.0, index);
                    queue->addPoint (blockSize / 2 + 3, 0.0, index);
                }

                Vst::ProcessContext context {};
                context.sampleRate = 48000.0;
                context.state = blockNumber % 11 == 10 ? 0 : Vst::ProcessContext::kPlaying;
                context.projectTimeSamples = 333 + blockStart % (7 * blockSize);

                const AudioThreadAllocations::Scope scope;
                block.process (*loaded.plugin.processor, blockSize, &changes, &context);
                heapCalls += scope.calls();
            }
        });
        audioThread.join();

        EXPECT_EQ (heapCalls, 0u);

        // The count does see the module's own allocations: saving a state makes some (into a
        // stream of the test's own memory, which allocates nothing).
        std::array<char, 4096> memory {};
        MemoryStream stream (memory.data(), static_cast<TSize> (memory.size()));
        {
            const AudioThreadAllocations::Scope scope;
            loaded.plugin.component->getState (&stream);
            EXPECT_GT (scope.calls(), 0u);
        }

        loaded.plugin.stopProcessing();
    }
}
} // namespace
