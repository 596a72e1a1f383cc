// Calls that host bugs and careless hosts make through the raw VST3 interfaces, one case for
// each: every call answers with a result a careful host expects, none crashes it, throws into
// it or reports success while doing nothing.
#include "CallSequences.h"
#include "HostStream.h"
#include "LoadedPlugin.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace
{
using namespace Steinberg;
using vst3host::HostStream;
using vst3host::SizedHostStream;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float inputBound = 1048576.0f;

struct HostileCall
{
    const char* what;
    void (*check) (LoadedPlugin&);
};

// Names the case in test output.
void PrintTo (const HostileCall& value, std::ostream* out)
{
    *out << value.what;
}

class HostileCalls : public testing::TestWithParam<HostileCall>
{
};

TEST_P (HostileCalls, AnswerWithoutHarm)
{
    LoadedPlugin loaded;
    GetParam().check (loaded);
}

// A state with settings of its own, and the plug-in that receives it still at its defaults.
std::vector<char> configuredState()
{
    LoadedPlugin configured;
    configured.plugin.applySettings ({ { "Freeze", 1.0 }, { "Shift", 0.25 }, { "Blur", 0.5 }, { "Mix", 0.8 }, { "Bypass", 1.0 } });
    return configured.plugin.state();
}

template <typename Stream>
void restoresFromShortReads (LoadedPlugin& loaded)
{
    const auto saved = configuredState();
    IPtr<Stream> stream (new Stream (saved, 7), false);
    EXPECT_EQ (loaded.plugin.component->setState (stream), kResultOk);
    EXPECT_EQ (loaded.plugin.state(), saved);
}

// A stream that cannot deliver the state whole is refused, and nothing changes.
void refusedUnchanged (LoadedPlugin& loaded, IBStream& stream)
{
    const auto before = loaded.plugin.state();
    EXPECT_EQ (loaded.plugin.component->setState (&stream), kResultFalse);
    EXPECT_EQ (loaded.plugin.state(), before);
}

void stateStreamThatFailsPartWay (LoadedPlugin& loaded)
{
    for (const auto largestPiece : { 7, 1 << 20 })
    {
        IPtr<SizedHostStream> stream (new SizedHostStream (configuredState(), largestPiece), false);
        stream->failsAt = 100;
        refusedUnchanged (loaded, *stream);
    }
}

void stateStreamReportingANegativeCount (LoadedPlugin& loaded)
{
    IPtr<SizedHostStream> stream (new SizedHostStream (configuredState(), 7), false);
    stream->countError = -12;
    refusedUnchanged (loaded, *stream);
}

void unsizedStateStreamReportingTooManyBytes (LoadedPlugin& loaded)
{
    IPtr<HostStream> stream (new HostStream (configuredState(), 1 << 20), false);
    stream->countError = 4096;
    refusedUnchanged (loaded, *stream);
}

// A text that is no number gives a value in 0..1, or is refused.
void notANumberAsParameterText (LoadedPlugin& loaded)
{
    for (const auto* title : { "Shift", "Blur", "Mix" })
    {
        SCOPED_TRACE (title);
        Vst::TChar text[] = u"nan";
        Vst::ParamValue value = -1.0;
        const auto result = loaded.plugin.controller->getParamValueByString (loaded.plugin.parameterId (title), text, value);

        if (result == kResultOk)
        {
            EXPECT_GE (value, 0.0);
            EXPECT_LE (value, 1.0);
        }
    }
}

// Bypassed from the first sample, the output is the input 2048 samples late, each sample
// admitted as the processed path admits it.
void samplesThatAreNotFiniteWhileBypassed (LoadedPlugin& loaded)
{
    constexpr long long length = 4 * 2048;
    constexpr float inf = std::numeric_limits<float>::infinity();
    auto input = music (length);
    auto expected = input;
    const struct
    {
        std::size_t channel, sample;
        float value, admitted;
    } bad[] = { { 0, 100, std::numeric_limits<float>::quiet_NaN(), 0.0f },
                { 1, 200, inf, 0.0f },
                { 0, 3000, -inf, 0.0f },
                { 1, 3001, 3.0e30f, inputBound },
                { 0, 4000, -inputBound * 2.0f, -inputBound },
                { 1, 4001, inputBound, inputBound } };

    for (const auto& b : bad)
    {
        input[b.channel][b.sample] = b.value;
        expected[b.channel][b.sample] = b.admitted;
    }

    loaded.plugin.startProcessing (sampleRate, blockSize);
    const auto output = loaded.render (input, blockSize, { { 0, "Bypass", 1.0 } });
    loaded.plugin.stopProcessing();

    for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t t = 2048; t < length; ++t)
            ASSERT_EQ (output[ch][t], expected[ch][t - 2048]) << "channel " << ch << ", sample " << t;
}

// Beyond the contract, two threads restore at once; each restore reads only what it was given.
void statesRestoredOnTwoThreadsAtOnce (LoadedPlugin& loaded)
{
    loaded.plugin.applySettings ({ { "Mix", 0.2 } });
    const auto first = loaded.plugin.state();
    loaded.plugin.applySettings ({ { "Mix", 0.9 } });
    const auto second = loaded.plugin.state();

    const auto restoreMany = [&loaded] (std::vector<char> bytes) {
        for (int i = 0; i < 2000; ++i)
        {
            MemoryStream stream (bytes.data(), static_cast<TSize> (bytes.size()));
            loaded.plugin.component->setState (&stream);
        }
    };

    std::thread other (restoreMany, first);
    restoreMany (second);
    other.join();

    const auto state = loaded.plugin.state();
    EXPECT_TRUE (state == first || state == second);
}

// Beyond the contract, and seen: a host re-activates, sets up, stops and starts processing, saves
// and restores on threads of its own while another thread is inside process(), with and without a
// song position. Every block comes back processed, each either silence or the processed sound,
// and processing goes on.
void reactivatedWhileProcessingOnOtherThreads (LoadedPlugin& loaded)
{
    constexpr int callsPerThread = 1000;
    constexpr int leastBlocks = 5000;
    const auto saved = configuredState();
    loaded.plugin.startProcessing (sampleRate, blockSize);

    std::atomic<int> threadsCalling { 3 };
    const auto calling = [&threadsCalling] (auto&& call) {
        return std::thread ([&threadsCalling, call] {
            for (int i = 0; i < callsPerThread; ++i)
                call (i);

            --threadsCalling;
        });
    };

    auto& component = *loaded.plugin.component;
    auto& processor = *loaded.plugin.processor;
    std::thread callers[] = {
        calling ([&] (int i) {
        component.setActive (false);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, i % 2 == 0 ? blockSize : 2 * blockSize, i % 3 == 0 ? 44100.0 : sampleRate };
        processor.setupProcessing (setup);
        component.setActive (true);
    }),
        calling ([&] (int i) { processor.setProcessing (i % 2 == 0); }),
        calling ([&] (int i) {
        if (i % 2 == 0)
        {
            MemoryStream stream (const_cast<char*> (saved.data()), static_cast<TSize> (saved.size()));
            component.setState (&stream);
        }
        else
        {
            IPtr<MemoryStream> stream (new MemoryStream, false);
            component.getState (stream);
        }
    }),
    };

    vst3host::StereoBlock block (blockSize);
    long long position = 0;
    int blocks = 0;

    // Whether the block came out silent.
    const auto processBlock = [&] {
        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = position;
        fillTestSignal (block, blockSize, position);

        EXPECT_EQ (block.process (processor, blockSize, nullptr, blocks % 3 == 0 ? nullptr : &context), kResultOk) << "block " << blocks;

        const auto* out = block.output (0);
        const auto silent = std::all_of (out, out + blockSize, [] (float s) { return s == 0.0f; });
        const auto sound = std::all_of (out, out + blockSize, [] (float s) { return std::isfinite (s) && std::abs (s) <= 2.0f; });
        EXPECT_TRUE (silent || sound) << "block " << blocks;
        ++blocks;
        return silent;
    };

    // The callers are joined before anything is asserted: a failure leaves the loop.
    while ((blocks < leastBlocks || threadsCalling > 0) && ! testing::Test::HasFailure())
        processBlock();

    for (auto& caller : callers)
        caller.join();

    // Once the calls are over, processing goes on: past the latency, the sound comes out.
    auto silent = true;

    for (int i = 0; i < 16; ++i)
        silent = processBlock();

    EXPECT_FALSE (silent);
    loaded.plugin.stopProcessing();
}

// Song positions at the ends of their type, playing and stopped, in blocks with automation
// points inside them (so that each is processed in runs, each run reporting its own position):
// every block is processed, to finite samples, and no position arithmetic overflows on the way
// (UBSan reports it).
void songPositionsAtTheEndsOfTheirType (LoadedPlugin& loaded)
{
    constexpr auto last = std::numeric_limits<int64>::max();
    const struct
    {
        const char* what;
        int64 start;
        bool playing;
    } songs[] = {
        { "playing up to the last position and on", last - 2 * blockSize - 100, true },
        { "playing at the last position", last, true },
        { "stopped at the last position", last, false },
        { "playing from the first position", std::numeric_limits<int64>::min(), true },
    };

    loaded.plugin.startProcessing (sampleRate, blockSize);

    for (const auto& song : songs)
    {
        SCOPED_TRACE (song.what);
        vst3host::StereoBlock block (blockSize);
        long long signal = 0;
        auto position = song.start;

        for (int b = 0; b < 6; ++b)
        {
            vst3host::ParameterChanges changes;
            int32 index = 0;
            changes.addParameterData (loaded.plugin.parameterId ("Mix"), index)->addPoint (100, b % 2 == 0 ? 0.7 : 0.9, index);
            changes.addParameterData (loaded.plugin.parameterId ("Freeze"), index)->addPoint (300, b >= 3 ? 1.0 : 0.0, index);

            Vst::ProcessContext context {};
            context.state = song.playing ? Vst::ProcessContext::kPlaying : 0;
            context.sampleRate = sampleRate;
            context.projectTimeSamples = position;
            context.continousTimeSamples = position;
            fillTestSignal (block, blockSize, signal);

            EXPECT_EQ (block.process (*loaded.plugin.processor, blockSize, &changes, &context), kResultOk);
            const auto* out = block.output (0);
            EXPECT_TRUE (std::all_of (out, out + blockSize, [] (float s) { return std::isfinite (s); })) << "block " << b;

            if (song.playing)
                position = position > last - blockSize ? last : position + blockSize;
        }
    }

    loaded.plugin.stopProcessing();
}

// Stereo buffers holding what a host's buffers held before, and one block's ProcessData over
// them, for a case to bend into a shape a host should not send.
struct RawBlock
{
    static constexpr int32 length = 256;
    static constexpr int32 capacity = 8192;
    static constexpr float stale = 0.75f;

    RawBlock()
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fill_n (stereo.input (ch), capacity, 0.25f);
            std::fill_n (stereo.output (ch), capacity, stale);
            out[ch] = stereo.output (ch);
        }

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            in64[ch].assign (capacity, 0.25);
            out64Buffers[ch].assign (capacity, stale);
            inputs64[ch] = in64[ch].data();
            outputs64[ch] = out64Buffers[ch].data();
            out64[ch] = outputs64[ch];
        }
    }

    RawBlock (const RawBlock&) = delete;
    RawBlock& operator= (const RawBlock&) = delete;

    void useDoubles()
    {
        data.symbolicSampleSize = Vst::kSample64;
        inputBus.channelBuffers64 = inputs64;
        outputBus.channelBuffers64 = outputs64;
    }

    // Whether the block's samples in both channels all pass.
    template <typename Sample, typename Predicate>
    bool all (const Sample* const (&channels)[2], Predicate&& passes) const
    {
        return std::all_of (std::begin (channels), std::end (channels), [&] (const Sample* channel) {
            return std::all_of (channel, channel + data.numSamples, passes);
        });
    }

    template <typename Sample>
    bool silent (const Sample* const (&channels)[2]) const
    {
        return all (channels, [] (Sample s) { return s == Sample {}; });
    }

    vst3host::StereoBlock stereo { capacity };
    std::vector<double> in64[2], out64Buffers[2];
    double* inputs64[2];
    double* outputs64[2];
    const float* out[2];
    const double* out64[2];
    Vst::AudioBusBuffers& inputBus = stereo.inputBus;
    Vst::AudioBusBuffers& outputBus = stereo.outputBus;
    Vst::ProcessData data = stereo.processData (length);
};

// Bus arrays that are not what the block counts: refused, with silence where outputs can be
// found, and the next proper block processes.
void busArraysThatAreNotWhatTheyCount (LoadedPlugin& loaded)
{
    loaded.plugin.startProcessing (sampleRate, blockSize);

    const struct
    {
        const char* what;
        void (*bend) (RawBlock&);
        bool outputsFound;
    } shapes[] = {
        { "a counted input bus without an array", [] (RawBlock& b) { b.data.inputs = nullptr; }, true },
        { "a counted output bus without an array", [] (RawBlock& b) { b.data.outputs = nullptr; }, false },
        { "minus one output buses", [] (RawBlock& b) { b.data.numOutputs = -1; }, false },
        { "minus one input buses", [] (RawBlock& b) { b.data.numInputs = -1; }, true },
        { "an output bus of minus one channels", [] (RawBlock& b) { b.outputBus.numChannels = -1; }, false },
        { "an input bus of minus one channels", [] (RawBlock& b) { b.inputBus.numChannels = -1; }, true },
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.what);
        RawBlock block;
        shape.bend (block);
        EXPECT_EQ (loaded.plugin.processor->process (block.data), kInvalidArgument);

        if (shape.outputsFound)
        {
            EXPECT_TRUE (block.silent (block.out));
        }

        RawBlock proper;
        EXPECT_EQ (loaded.plugin.processor->process (proper.data), kResultOk);
    }

    loaded.plugin.stopProcessing();
}

// Doubles after a 32-bit set-up: refused, and every double the host handed over is silence.
void doublesAfterAFloatSetUp (LoadedPlugin& loaded)
{
    loaded.plugin.startProcessing (sampleRate, blockSize);
    RawBlock block;
    block.useDoubles();
    EXPECT_EQ (loaded.plugin.processor->process (block.data), kInvalidArgument);
    EXPECT_TRUE (block.silent (block.out64));
    loaded.plugin.stopProcessing();
}

// Processing without activating the buses: the outputs handed over are silence, not what they held.
void processingWithBusesNeverActivated (LoadedPlugin& loaded)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    ASSERT_EQ (loaded.plugin.processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (loaded.plugin.component->setActive (true), kResultOk);
    loaded.plugin.processor->setProcessing (true);

    RawBlock block;
    loaded.plugin.processor->process (block.data);
    EXPECT_TRUE (block.silent (block.out));
    loaded.plugin.stopProcessing();
}

// A set-up with a block size that is no count is refused, and the plug-in goes on with the next
// proper one.
void blockSizesThatAreNoCount (LoadedPlugin& loaded)
{
    for (const auto size : { std::numeric_limits<int32>::max(), std::numeric_limits<int32>::min(), 0 })
    {
        SCOPED_TRACE (size);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, size, sampleRate };
        EXPECT_EQ (loaded.plugin.processor->setupProcessing (setup), kInvalidArgument);
    }

    loaded.plugin.startProcessing (sampleRate, blockSize);
    vst3host::StereoBlock block (blockSize);
    long long position = 0;
    fillTestSignal (block, blockSize, position);
    EXPECT_EQ (block.process (*loaded.plugin.processor, blockSize), kResultOk);
    loaded.plugin.stopProcessing();
}

// A set-up at a rate no audio runs at is refused, and the plug-in goes on with the next proper one.
void sampleRatesNoAudioRunsAt (LoadedPlugin& loaded)
{
    for (const auto rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1.0e12 })
    {
        SCOPED_TRACE (rate);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, rate };
        EXPECT_EQ (loaded.plugin.processor->setupProcessing (setup), kInvalidArgument);
    }

    loaded.plugin.startProcessing (sampleRate, blockSize);
    const auto output = loaded.render (music (8 * blockSize), blockSize, { { 0, "Mix", 1.0 }, { 3000, "Freeze", 1.0 } });
    loaded.plugin.stopProcessing();
    EXPECT_TRUE (std::all_of (output[0].begin(), output[0].end(), [] (float s) { return std::isfinite (s); }));
}

// Values at the ends of their types, which arithmetic on them could overflow: refused, and
// nothing undefined on the way (UBSan reports it).
void indicesAndSpeakersAtTheEndsOfTheirTypes (LoadedPlugin& loaded)
{
    for (const auto speaker : { Vst::SpeakerArrangement { 1 } << 63, ~Vst::SpeakerArrangement { 0 } })
    {
        SCOPED_TRACE (speaker);
        Vst::SpeakerArrangement inputs[] = { speaker }, outputs[] = { Vst::SpeakerArr::kStereo };
        EXPECT_EQ (loaded.plugin.processor->setBusArrangements (inputs, 1, outputs, 1), kResultFalse);
    }

    FUnknownPtr<Vst::IUnitInfo> units (loaded.plugin.controller);
    ASSERT_TRUE (units);
    Vst::UnitInfo info {};
    EXPECT_EQ (units->getUnitInfo (std::numeric_limits<int32>::min(), info), kResultFalse);
    EXPECT_EQ (units->getUnitInfo (-1, info), kResultFalse);
}

FUnknownPtr<Vst::IConnectionPoint> connectionPoint (FUnknown* object)
{
    return FUnknownPtr<Vst::IConnectionPoint> (object);
}

void disconnect (Vst::IConnectionPoint& component, Vst::IConnectionPoint& controller)
{
    component.disconnect (&controller);
    controller.disconnect (&component);
}

// A second controller, connected in place of the first, then disconnected and released without
// terminate: automation afterwards, of the host's bypass too, reaches the component alone.
void controllerReleasedWithoutTerminate (LoadedPlugin& loaded)
{
    auto componentPoint = connectionPoint (loaded.plugin.component);
    disconnect (*componentPoint, *connectionPoint (loaded.plugin.controller));

    TUID controllerClass {};
    ASSERT_EQ (loaded.plugin.component->getControllerClassId (controllerClass), kResultOk);
    Vst::IEditController* created = nullptr;
    ASSERT_EQ (loaded.factory().createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&created)),
               kResultOk);
    IPtr<Vst::IEditController> second (created, false);
    vst3host::HostApplication host;
    ASSERT_EQ (second->initialize (&host), kResultOk);

    {
        auto secondPoint = connectionPoint (second);
        componentPoint->connect (secondPoint);
        secondPoint->connect (componentPoint);
        disconnect (*componentPoint, *secondPoint);
    }

    second = nullptr;

    loaded.plugin.startProcessing (sampleRate, blockSize);
    const auto output = loaded.render (music (4 * blockSize), blockSize, { { 100, "Mix", 0.9 }, { 700, "Shift", 0.2 }, { 900, "Bypass", 1.0 } });
    loaded.plugin.stopProcessing();
    EXPECT_EQ (output[0].size(), 4u * blockSize);
}

class HostAttributes : public vst3host::HostObject<Vst::IAttributeList>
{
public:
    explicit HostAttributes (int64 value) : intValue (value) {}

    tresult PLUGIN_API setInt (AttrID, int64) override { return kResultFalse; }

    tresult PLUGIN_API getInt (AttrID, int64& value) override
    {
        value = intValue;
        return kResultOk;
    }

    tresult PLUGIN_API setFloat (AttrID, double) override { return kResultFalse; }
    tresult PLUGIN_API getFloat (AttrID, double&) override { return kResultFalse; }
    tresult PLUGIN_API setString (AttrID, const Vst::TChar*) override { return kResultFalse; }
    tresult PLUGIN_API getString (AttrID, Vst::TChar*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API setBinary (AttrID, const void*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API getBinary (AttrID, const void*&, uint32&) override { return kResultFalse; }

private:
    int64 intValue;
};

// A message whose attributes answer every integer asked for with one value, or that has none.
class HostMessage : public vst3host::HostObject<Vst::IMessage>
{
public:
    explicit HostMessage (Vst::IAttributeList* list) : attributes (list) {}

    FIDString PLUGIN_API getMessageID() override { return "JuceVST3EditController"; }
    void PLUGIN_API setMessageID (FIDString) override {}
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return attributes; }

private:
    IPtr<Vst::IAttributeList> attributes;
};

// Messages to a component without a controller: one without attributes, and one carrying an
// integer where the client looks for its controller's address. Neither is taken for a
// controller, and the component goes on processing.
void messagesThatCarryNoController (LoadedPlugin& loaded)
{
    auto componentPoint = connectionPoint (loaded.plugin.component);
    disconnect (*componentPoint, *connectionPoint (loaded.plugin.controller));

    for (auto* attributes : { static_cast<Vst::IAttributeList*> (nullptr), static_cast<Vst::IAttributeList*> (new HostAttributes (0x1234)) })
    {
        IPtr<Vst::IMessage> message (new HostMessage (attributes), false);

        if (attributes != nullptr)
            attributes->release();

        componentPoint->notify (message);
    }

    loaded.plugin.startProcessing (sampleRate, blockSize);
    const auto output = loaded.render (music (2 * blockSize), blockSize, { { 100, "Mix", 0.9 } });
    loaded.plugin.stopProcessing();
    EXPECT_EQ (output[0].size(), 2u * blockSize);
}

// The editor opened on a fresh X server, where no window manager has interned its atoms, by a
// host that keeps Xlib's default error handler: the host survives.
void editorOnAServerWithoutWindowManagerAtoms (LoadedPlugin&)
{
#if defined(ZADAZOR_EDITOR_ON_BARE_SERVER) && defined(ZADAZOR_XVFB_RUN)
    const auto command = std::string (ZADAZOR_XVFB_RUN) + " -a -s '-screen 0 800x600x24' '" + ZADAZOR_EDITOR_ON_BARE_SERVER + "'";
    const auto status = std::system (command.c_str());
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
#else
    GTEST_SKIP() << "needs X11 and xvfb-run";
#endif
}

// Real queues behind a count of 2^31 - 1, counting what the plug-in asks for.
class ClaimingChanges : public vst3host::HostObject<Vst::IParameterChanges>
{
public:
    vst3host::ParameterChanges real;
    long long queuesAskedFor = 0;

    int32 PLUGIN_API getParameterCount() override { return std::numeric_limits<int32>::max(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        ++queuesAskedFor;
        return index < real.getParameterCount() ? real.getParameterData (index) : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }
};

// A host that claims more queues than there are parameters is asked for no more than there are,
// and its real queues apply as from an honest host.
void moreParameterQueuesClaimedThanThereAre (LoadedPlugin& loaded)
{
    const auto withChanges = [] (LoadedPlugin& instance, Vst::IParameterChanges& changes) {
        instance.plugin.startProcessing (sampleRate, blockSize);
        vst3host::StereoBlock block (blockSize);
        long long position = 0;
        fillTestSignal (block, blockSize, position);
        EXPECT_EQ (block.process (*instance.plugin.processor, blockSize, &changes), kResultOk);
        instance.plugin.stopProcessing();
        return instance.plugin.state();
    };
    const auto addChanges = [&loaded] (vst3host::ParameterChanges& changes) {
        int32 index = 0;
        changes.addParameterData (loaded.plugin.parameterId ("Mix"), index)->addPoint (0, 0.9, index);
        changes.addParameterData (loaded.plugin.parameterId ("Shift"), index)->addPoint (100, 0.1, index);
    };

    IPtr<ClaimingChanges> claiming (new ClaimingChanges, false);
    addChanges (claiming->real);
    vst3host::ParameterChanges honest;
    addChanges (honest);

    LoadedPlugin fromHonestHost;
    EXPECT_EQ (withChanges (loaded, *claiming), withChanges (fromHonestHost, honest));
    EXPECT_LE (claiming->queuesAskedFor, loaded.plugin.controller->getParameterCount());
}

// Indices a host should not pass, but some do: none names a parameter.
void parameterInfoBeyondTheParameters (LoadedPlugin& loaded)
{
    auto& controller = *loaded.plugin.controller;

    for (const auto index : { -1, controller.getParameterCount(), std::numeric_limits<int32>::max() })
    {
        SCOPED_TRACE (index);
        Vst::ParameterInfo info {};
        EXPECT_NE (controller.getParameterInfo (index, info), kResultOk);
    }
}

void classInfoBeyondTheClasses (LoadedPlugin& loaded)
{
    auto& factory = loaded.factory();
    FUnknownPtr<IPluginFactory3> factory3 (&factory);
    ASSERT_TRUE (factory3);

    for (const auto index : { -1, factory.countClasses(), std::numeric_limits<int32>::max() })
    {
        SCOPED_TRACE (index);
        PClassInfo info {};
        PClassInfo2 info2 {};
        PClassInfoW infoW {};
        EXPECT_EQ (factory.getClassInfo (index, &info), kInvalidArgument);
        EXPECT_EQ (factory3->getClassInfo2 (index, &info2), kInvalidArgument);
        EXPECT_EQ (factory3->getClassInfoUnicode (index, &infoW), kInvalidArgument);
    }
}

INSTANTIATE_TEST_SUITE_P (
    HostileHost, HostileCalls,
    testing::Values (HostileCall { "Row01StateStreamInShortPieces", restoresFromShortReads<SizedHostStream> },
                     HostileCall { "Row01UnsizedStateStreamInShortPieces", restoresFromShortReads<HostStream> },
                     HostileCall { "Row02StateStreamThatFailsPartWay", stateStreamThatFailsPartWay },
                     HostileCall { "Row03StateStreamReportingANegativeCount", stateStreamReportingANegativeCount },
                     HostileCall { "Row04UnsizedStateStreamReportingTooManyBytes", unsizedStateStreamReportingTooManyBytes },
                     HostileCall { "Row05BusArraysThatAreNotWhatTheyCount", busArraysThatAreNotWhatTheyCount },
                     HostileCall { "Row06DoublesAfterAFloatSetUp", doublesAfterAFloatSetUp },
                     HostileCall { "Row07ProcessingWithBusesNeverActivated", processingWithBusesNeverActivated },
                     HostileCall { "Row08BlockSizesThatAreNoCount", blockSizesThatAreNoCount },
                     HostileCall { "Row09ParameterInfoBeyondTheParameters", parameterInfoBeyondTheParameters },
                     HostileCall { "Row10ClassInfoBeyondTheClasses", classInfoBeyondTheClasses },
                     HostileCall { "Row11NotANumberAsParameterText", notANumberAsParameterText },
                     HostileCall { "Row12ControllerReleasedWithoutTerminate", controllerReleasedWithoutTerminate },
                     HostileCall { "Row13MessagesThatCarryNoController", messagesThatCarryNoController },
                     HostileCall { "Row14SamplesThatAreNotFiniteWhileBypassed", samplesThatAreNotFiniteWhileBypassed },
                     HostileCall { "Row15StatesRestoredOnTwoThreadsAtOnce", statesRestoredOnTwoThreadsAtOnce },
                     HostileCall { "Row16MoreParameterQueuesClaimedThanThereAre", moreParameterQueuesClaimedThanThereAre },
                     HostileCall { "Row17EditorOnAServerWithoutWindowManagerAtoms", editorOnAServerWithoutWindowManagerAtoms },
                     HostileCall { "Row18SampleRatesNoAudioRunsAt", sampleRatesNoAudioRunsAt },
                     HostileCall { "Row19IndicesAndSpeakersAtTheEndsOfTheirTypes", indicesAndSpeakersAtTheEndsOfTheirTypes },
                     HostileCall { "Row20ReactivatedWhileProcessingOnOtherThreads", reactivatedWhileProcessingOnOtherThreads },
                     HostileCall { "Row21SongPositionsAtTheEndsOfTheirType", songPositionsAtTheEndsOfTheirType }),
    [] (const auto& testInfo) { return std::string (testInfo.param.what); });

// Random sequences of calls over the whole surface, in and out of the contract: lifecycle in any
// order, set-ups and blocks of any shape, parameter queues with any ids, offsets and values,
// controller calls with any index and text, states read whole, in pieces, cut short or failing,
// song positions moving on, jumping, and at the ends of their type.
// Every call must come back, a processed block must hold finite samples, and the controller's
// values must stay normalised. The seed is fixed; ZADAZOR_CALL_SEQUENCE_SECONDS lengthens the run
// (ZADAZOR_CALL_SEQUENCE_SEED changes the seed).
class CallSequence
{
public:
    CallSequence (LoadedPlugin& pluginToDrive, std::uint64_t seed) : loaded (pluginToDrive), random (seed)
    {
        for (int32 i = 0; i < loaded.plugin.controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            loaded.plugin.controller->getParameterInfo (i, info);
            ids.push_back (info.id);
        }

        saved = loaded.plugin.state();
    }

    void step()
    {
        switch (pick (9))
        {
            case 0:  setUp(); break;
            case 1:  loaded.plugin.component->setActive (pick (2) == 0); break;
            case 2:  loaded.plugin.processor->setProcessing (pick (2) == 0); break;
            case 3:  loaded.plugin.component->activateBus (Vst::kAudio, pick (2) == 0 ? Vst::kInput : Vst::kOutput, pick (3) - 1, pick (2) == 0); break;
            case 4:  restore(); break;
            case 5:  controllerCall(); break;
            default: process(); break;
        }
    }

private:
    int pick (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); }

    double anyValue()
    {
        constexpr double odd[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0, 2.0, 0.0, 1.0, 0.5 };
        return pick (4) == 0 ? odd[pick (7)] : std::uniform_real_distribution<double> (0.0, 1.0) (random);
    }

    Vst::ParamID anyId() { return pick (8) == 0 ? static_cast<Vst::ParamID> (random()) : ids[static_cast<std::size_t> (pick (static_cast<int> (ids.size())))]; }

    void setUp()
    {
        constexpr int32 sizes[] = { 1, 64, 512, 4096, 0, -1, std::numeric_limits<int32>::max() };
        constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0 };
        Vst::ProcessSetup setup { pick (2) == 0 ? Vst::kRealtime : Vst::kOffline, pick (6) == 0 ? Vst::kSample64 : Vst::kSample32,
                                  sizes[pick (7)], rates[pick (4)] };
        loaded.plugin.processor->setupProcessing (setup);
    }

    void restore()
    {
        auto bytes = pick (3) == 0 ? configuredStates[static_cast<std::size_t> (pick (2))] : saved;

        if (pick (4) == 0 && ! bytes.empty())
            bytes.resize (static_cast<std::size_t> (pick (static_cast<int> (bytes.size()))));

        IPtr<HostStream> stream (pick (2) == 0 ? new HostStream (bytes, 1 + pick (4096)) : new SizedHostStream (bytes, 1 + pick (4096)), false);

        if (pick (6) == 0)
            stream->failsAt = static_cast<std::size_t> (pick (static_cast<int> (bytes.size()) + 1));

        if (pick (8) == 0)
            stream->countError = pick (3) == 0 ? -7 : 4096;

        loaded.plugin.component->setState (stream);

        if (pick (4) == 0)
            saved = loaded.plugin.state();
    }

    void controllerCall()
    {
        auto& controller = *loaded.plugin.controller;

        switch (pick (4))
        {
            case 0:
            {
                Vst::ParameterInfo info {};
                controller.getParameterInfo (pick (3) == 0 ? static_cast<int32> (random()) : pick (8) - 1, info);
                break;
            }
            case 1:
            {
                Vst::TChar texts[][8] = { u"nan", u"inf", u"-inf", u"12", u"50%", u"x", u"", u"1e40" };
                Vst::ParamValue value = 0.0;

                if (controller.getParamValueByString (anyId(), texts[pick (8)], value) == kResultOk)
                {
                    EXPECT_TRUE (value >= 0.0 && value <= 1.0) << value;
                }

                break;
            }
            case 2:
            {
                Vst::String128 text {};
                controller.getParamStringByValue (anyId(), anyValue(), text);
                break;
            }
            default:
                controller.setParamNormalized (anyId(), anyValue());
                break;
        }

        for (const auto id : ids)
        {
            const auto value = controller.getParamNormalized (id);
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << value;
        }
    }

    void process()
    {
        RawBlock block;
        const auto shape = pick (12);
        block.data.numSamples = shape == 0 ? pick (3) * 3000 - 1000 : pick (4097);

        // clang-format off
        if (shape == 1) block.data.inputs = nullptr;
        if (shape == 2) block.data.numOutputs = pick (3) - 1;
        if (shape == 3) block.outputBus.numChannels = pick (4) - 1;
        if (shape == 4) block.useDoubles();
        if (shape == 5) block.data.numInputs = block.data.numOutputs = 0;
        // clang-format on

        vst3host::ParameterChanges changes;

        for (int queue = pick (4); queue > 0; --queue)
        {
            int32 index = 0;
            auto* points = changes.addParameterData (anyId(), index);

            for (int point = pick (5); point > 0; --point)
                points->addPoint (pick (10) == 0 ? pick (100000) - 50000 : pick (RawBlock::length), anyValue(), index);
        }

        block.data.inputParameterChanges = &changes;
        Vst::ProcessContext context = songPosition (block.data.numSamples);

        if (pick (4) != 0)
            block.data.processContext = &context;

        const auto result = loaded.plugin.processor->process (block.data);

        if (result == kResultOk && block.data.symbolicSampleSize == Vst::kSample32 && block.data.numOutputs == 1)
        {
            EXPECT_TRUE (block.all (block.out, [] (float s) { return std::isfinite (s); }));
        }
    }

    // Where the host's song stands: mostly moving on from the block before, now and then at an
    // edge of its type or anywhere, playing or stopped, its musical time and tempo of any value.
    Vst::ProcessContext songPosition (int32 numSamples)
    {
        constexpr int64 edges[] = { 0, -1, std::numeric_limits<int64>::max(), std::numeric_limits<int64>::max() - 1000,
                                    std::numeric_limits<int64>::min(), std::numeric_limits<int64>::min() + 1 };
        constexpr double oddTimes[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0e300, 0.0, 120.0 };

        if (pick (8) == 0)
            songSample = pick (2) == 0 ? edges[pick (6)] : static_cast<int64> (random());

        Vst::ProcessContext context {};
        context.state = (pick (6) == 0 ? 0 : Vst::ProcessContext::kPlaying)
                        | (pick (2) == 0 ? Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kTempoValid : 0);
        context.sampleRate = pick (10) == 0 ? oddTimes[pick (5)] : 48000.0;
        context.projectTimeSamples = songSample;
        context.continousTimeSamples = songSample;
        context.projectTimeMusic = oddTimes[pick (5)];
        context.tempo = oddTimes[pick (5)];

        const auto moved = std::max (0, numSamples);
        songSample = songSample > std::numeric_limits<int64>::max() - moved ? std::numeric_limits<int64>::max() : songSample + moved;
        return context;
    }

    LoadedPlugin& loaded;
    std::mt19937_64 random;
    int64 songSample = 0;
    std::vector<Vst::ParamID> ids;
    std::vector<char> saved;
    const std::vector<char> configuredStates[2] { configuredState(), LoadedPlugin().plugin.state() };
};

TEST (HostileHost, RandomCallSequencesAnswerWithoutHarm)
{
    constexpr int callsPerSequence = 300;

    runCallSequences ({ "ZADAZOR_CALL_SEQUENCE_SECONDS", "ZADAZOR_CALL_SEQUENCE_SEED", 17 }, [] (std::uint64_t seed) {
        LoadedPlugin loaded;
        CallSequence sequence (loaded, seed);
        long long calls = 0;

        for (; calls < callsPerSequence && ! testing::Test::HasFailure(); ++calls)
            sequence.step();

        loaded.plugin.processor->setProcessing (false);
        loaded.plugin.component->setActive (false);
        return calls;
    });
}

} // namespace
