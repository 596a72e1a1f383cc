// A host that breaks the VST3 contract on the audio path: more samples than it announced, a
// negative count, audio before any set-up, arrangements the plug-in does not support. The
// plug-in must survive each.
#include "LoadedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int32 announcedBlock = 512;

bool isSilent (vst3host::StereoBlock& block, int count)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::any_of (block.output (ch), block.output (ch) + count, [] (float s) { return s != 0.0f; }))
            return false;

    return true;
}

struct BadCount
{
    const char* what;
    bool setUp;
    int32 numSamples;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo (const BadCount& value, std::ostream* out)
{
    *out << value.what;
}

class SampleCounts : public testing::TestWithParam<BadCount>
{
};

// The scratch buffers of JUCE's VST3 client hold the announced block; anything that does not fit
// is answered with silence, and the stream goes on normally afterwards.
TEST_P (SampleCounts, ABlockThatDoesNotFitIsRefusedWithSilence)
{
    const auto& bad = GetParam();
    LoadedPlugin loaded;
    vst3host::StereoBlock block (4096);
    long long position = 0;

    if (bad.setUp)
    {
        loaded.plugin.startProcessing (sampleRate, announcedBlock);

        // Past the latency, so that a processed block would not be silent.
        for (int b = 0; b < 8; ++b)
        {
            fillTestSignal (block, announcedBlock, position);
            ASSERT_EQ (block.process (*loaded.plugin.processor, announcedBlock), kResultTrue);
        }

        ASSERT_FALSE (isSilent (block, announcedBlock));
    }

    fillTestSignal (block, 4096, position);
    std::fill_n (block.output (0), 4096, 1.0f);
    std::fill_n (block.output (1), 4096, 1.0f);

    EXPECT_EQ (block.process (*loaded.plugin.processor, bad.numSamples), kInvalidArgument);

    if (bad.numSamples > 0)
    {
        EXPECT_TRUE (isSilent (block, bad.numSamples));
    }

    if (bad.setUp)
    {
        fillTestSignal (block, announcedBlock, position);
        EXPECT_EQ (block.process (*loaded.plugin.processor, announcedBlock), kResultTrue);
        EXPECT_FALSE (isSilent (block, announcedBlock));
        loaded.plugin.stopProcessing();
    }
}

INSTANTIATE_TEST_SUITE_P (HostileHost, SampleCounts,
                          testing::Values (BadCount { "MoreThanAnnounced", true, 600 },
                                           BadCount { "FarMoreThanAnnounced", true, 4096 },
                                           BadCount { "Negative", true, -5 },
                                           BadCount { "BeyondTheDefaultBeforeAnySetUp", false, 2000 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });

TEST (HostileHost, RefusesBusArrangementsItDoesNotSupportAndStaysStereo)
{
    LoadedPlugin loaded;
    auto& processor = *loaded.plugin.processor;
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono, stereo = Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement twoMono[] = { mono, mono };
    Vst::SpeakerArrangement twoStereo[] = { stereo, stereo };

    struct Request
    {
        const char* what;
        Vst::SpeakerArrangement* inputs;
        int32 numInputs;
        Vst::SpeakerArrangement* outputs;
        int32 numOutputs;
    };
    const Request refused[] = {
        { "two mono inputs", twoMono, 2, &stereo, 1 },
        { "two mono outputs", &stereo, 1, twoMono, 2 },
        { "two stereo buses each way", twoStereo, 2, twoStereo, 2 },
        { "no buses", nullptr, 0, nullptr, 0 },
        { "no input bus", nullptr, 0, &stereo, 1 },
        { "mono in", &mono, 1, &stereo, 1 },
        { "mono out", &stereo, 1, &mono, 1 },
    };

    for (const auto& request : refused)
    {
        SCOPED_TRACE (request.what);
        EXPECT_EQ (processor.setBusArrangements (request.inputs, request.numInputs, request.outputs, request.numOutputs),
                   kResultFalse);

        for (auto direction : { Vst::kInput, Vst::kOutput })
        {
            Vst::SpeakerArrangement arrangement = 0;
            EXPECT_EQ (processor.getBusArrangement (direction, 0, arrangement), kResultTrue);
            EXPECT_EQ (arrangement, stereo);
        }
    }

    EXPECT_EQ (processor.setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
}

} // namespace
