/*
 * Checks the built plug-in from the host's side: identity, parameters, latency, tail, program
 * list, saved state and delayed output. Each test creates fresh instances through HostedPlugin and
 * stops if one is null. Where the plug-in's own answer matters, RawInterface fetches one of its
 * VST3 interfaces from the hosted instance. The two audio tests process a buffer in place, 512
 * samples at a time, and compare it with a copy taken beforehand.
 */
#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace Steinberg;

// JUCE's host object answers some questions only after prepareToPlay; a DAW asks the
// plug-in's own VST3 interfaces right after creating it, so these helpers do the same.
template <typename Interface>
struct RawInterface
{
    // getExtensions calls the visitor back with the VST3 client, whose component is then asked for
    // the interface that iid names. The iid must belong to Interface, because the cast through
    // void** checks nothing. Without a component or the interface, pointer stays null, so test the
    // object before using the arrow.
    explicit RawInterface (juce::AudioPluginInstance& instance, const TUID iid)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } visitor;

        instance.getExtensions (visitor);
        if (visitor.component != nullptr)
            visitor.component->queryInterface (iid, reinterpret_cast<void**> (&pointer));
    }

    // Gives back the reference that queryInterface added. Declare the object after its plug-in:
    // locals are destroyed in reverse order, so the release then comes while the instance still
    // exists.
    ~RawInterface()
    {
        if (pointer != nullptr)
            pointer->release();
    }

    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    Interface* pointer = nullptr;
};

juce::String toString (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

TEST (HostedPlugin, IsFoundUnderItsIdentity)
{
    const auto description = HostedPlugin::describe();
    EXPECT_EQ (description.name, "Zadazor Keep 7a1e93b2");
    EXPECT_EQ (description.descriptiveName, "Zadazor Keep 7a1e93b2");
    EXPECT_EQ (description.manufacturerName, "Zuridaz");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);

    // JUCE 8 describes a VST3 plug-in from the moduleinfo.json in its bundle, which carries no
    // channel counts, so a host learns them from the instance, as it does with every JUCE.
#if JUCE_MAJOR_VERSION >= 8
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 0);
#else
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
#endif

    const auto instance = HostedPlugin::create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST (HostedPlugin, ShowsFourParametersAndTheClientsBypass)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    // A host files automation under the VST3 parameter ID: the hash of the plug-in's own
    // ID, and 'byps' for the bypass that the VST3 client adds.
    const auto vstId = [] (const char* id) { return juce::String (juce::String (id).hashCode() & 0x7fffffff); };

    struct Expected
    {
        const char* name;
        const char* text;
        juce::String vstParameterId;
    };
    // Rows follow the plug-in's parameter order, with the bypass last. The hashed ID need not
    // match the shown name: Mix is filed under "gain". The mask clears the sign bit, so the
    // decimal ID is never negative; 'byps' is the bytes 62 79 70 73, or 1652125811 in decimal.
    const Expected expected[] = {
        { "Freeze", "Off", vstId ("freeze") },
        { "Shift", "0.0 st", vstId ("shift") },
        { "Blur", "24%", vstId ("blur") },
        { "Mix", "35%", vstId ("gain") },
        { "Bypass", "Off", juce::String (0x62797073) },
    };

    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (params[i]->getName (100), expected[i].name);
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].text);
        // The unit is already part of the text, as in "0.0 st", so a label would make a host show
        // it twice.
        EXPECT_TRUE (params[i]->getLabel().isEmpty());
        EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i])->getParameterID(),
                   expected[i].vstParameterId);
        EXPECT_TRUE (params[i]->isAutomatable());
    }

    EXPECT_EQ (plugin->getBypassParameter(), params[4]);
    EXPECT_EQ (params[1]->getText (1.0f, 100), "12.0 st");
    EXPECT_EQ (params[2]->getText (0.123f, 100), "12.3%");
}

TEST (HostedPlugin, ReportsItsLatencyFromCreationAndAnInfiniteTail)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 2048);

    RawInterface<Vst::IAudioProcessor> processor (*plugin, Vst::IAudioProcessor_iid);
    ASSERT_TRUE (processor);
    EXPECT_EQ (processor->getLatencySamples(), 2048u);
    EXPECT_EQ (processor->getTailSamples(), Vst::kInfiniteTail);
    // JUCE's host turns the VST3 constant for an endless tail into infinity, so both views must
    // agree.
    EXPECT_TRUE (std::isinf (plugin->getTailLengthSeconds()));
    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample64), kResultFalse);

    // The latency is a fixed number of samples, not a fixed time: 2048 samples last about 42.7 ms
    // at 48 kHz and 46.4 ms at 44.1 kHz.
    plugin->prepareToPlay (44100.0, 256);
    EXPECT_EQ (plugin->getLatencySamples(), 2048);
    plugin->releaseResources();
}

TEST (HostedPlugin, OffersOneProgramListWithOneProgram)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    RawInterface<Vst::IUnitInfo> units (*plugin, Vst::IUnitInfo_iid);
    ASSERT_TRUE (units);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (toString (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    // Program names are looked up by the list's ID, not its index, so the list info has to be
    // fetched first.
    EXPECT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (toString (name), "Default");
}

TEST (HostedPlugin, StateSavedByOneInstanceRestoresIntoAnother)
{
    auto first = HostedPlugin::create();
    auto second = HostedPlugin::create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // None of these is what a new instance starts with (Off, 0.0 st, 24%, 35%), so a restore that
    // did nothing would fail. Each is a binary fraction that a float holds exactly.
    const float values[] = { 1.0f, 0.75f, 0.5f, 0.125f };
    for (int i = 0; i < 4; ++i)
        first->getParameters()[i]->setValueNotifyingHost (values[i]);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), int (state.getSize()));

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), values[i]) << i;
    // With 12.0 st at 1.0, this fits a linear range centred on 0.5: -12 + 24 * 0.75 = 6.
    EXPECT_EQ (second->getParameters()[1]->getCurrentValueAsText(), "6.0 st");
}

TEST (HostedPlugin, BypassDelaysTheInputByTheReportedLatency)
{
    // A bypassed track must stay in time with the others, so the host's bypass delays the input
    // by the 2048 samples the plug-in reports, whatever the mix.
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    // A mix well above zero makes any processed signal show up in the output if the bypass did not
    // take hold.
    plugin->getParameters()[3]->setValueNotifyingHost (0.7f);
    plugin->prepareToPlay (48000.0, 512);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

    std::mt19937 random (99);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, 10 * 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, sample (random));
    // processBlock overwrites the buffer, so the comparison needs its own copy of the input.
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        // This buffer only refers to 512 samples of the large one, beginning at start, so the
        // output lands where the input was.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 512);
        plugin->processBlock (block, midi);
    }

    // The first 2048 samples, four whole blocks, are silence; output sample 2048 must equal input
    // sample 0, and so on for the remaining 3072. The comparison is exact, so even a small gain
    // change fails.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), i < 2048 ? 0.0f : input.getSample (ch, i - 2048)) << ch << " " << i;

    // Bypassing must not change the reported latency, or a host would shift the track while the
    // audio is still delayed.
    RawInterface<Vst::IAudioProcessor> processor (*plugin, Vst::IAudioProcessor_iid);
    ASSERT_TRUE (processor);
    EXPECT_EQ (processor->getLatencySamples(), 2048u);
    EXPECT_EQ (plugin->getLatencySamples(), 2048);
    plugin->releaseResources();
}

TEST (HostedPlugin, WithoutBypassTheOutputIsDelayedByTheLatency)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    // At zero mix only the dry signal is left, and it must come out delayed but otherwise bit for
    // bit the same.
    plugin->getParameters()[3]->setValueNotifyingHost (0.0f);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 4096);
    // Starting at i + 1 makes the first sample non-zero, about 0.004 in the first channel, so a
    // delay one sample too short breaks the silence check. The channels peak at 0.4 and 0.8, which
    // exposes a swap.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            buffer.setSample (ch, i, std::sin (0.01f * float (i + 1)) * float (ch + 1) * 0.4f);
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    for (int start = 0; start < 4096; start += 512)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 512);
        plugin->processBlock (block, midi);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << ch << " " << i;
        for (int i = 2048; i < 4096; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i - 2048)) << ch << " " << i;
    }
    plugin->releaseResources();
}
} // namespace
