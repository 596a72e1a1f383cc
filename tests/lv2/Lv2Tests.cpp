// The LV2 bundle as an LV2 host plays it: the same output as the VST3 bundle for the same
// automation and bypass, the latency reported, and the state, a held sound included, restoring.
#include "LoadedPlugin.h"
#include "Lv2Instance.h"
#include "SameOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int latencySamples = 2048;

// A VST3 automation point as an LV2 host sets it: the control port of the parameter's ID in the
// port's units (semitones, percent), and the host's bypass as the enabled port.
void sendToLv2 (Lv2Instance& lv2, const Automation& point)
{
    const std::string title = point.title;
    const auto value = point.normalisedValue;

    if (title == "Bypass")
        lv2.setEnabled (value < 0.5);
    else if (title == "Shift")
        lv2.set ("shift", static_cast<float> (value * 24.0 - 12.0));
    else if (title == "Freeze")
        lv2.set ("freeze", static_cast<float> (value));
    else
        lv2.set (title == "Blur" ? "blur" : "gain", static_cast<float> (value * 100.0));
}

// Values by the VST3 parameters' titles, normalised, as a host sets them before processing starts.
using Settings = std::vector<std::pair<std::string, double>>;

Lv2Instance& setBeforeActivation (Lv2Instance& lv2, const Settings& settings)
{
    for (const auto& [title, value] : settings)
        sendToLv2 (lv2, { 0, title.c_str(), value });

    return lv2;
}

StereoSignal renderVst3Set (const Settings& settings, const StereoSignal& input, const std::vector<Automation>& automation = {})
{
    LoadedPlugin vst3;
    vst3.plugin.applySettings (settings);
    vst3.plugin.startProcessing (sampleRate, blockSize);
    return vst3.render (input, blockSize, automation);
}

// The plug-in reads its control ports at the start of a run(), so the host splits its blocks
// where a point falls, as LV2 hosts do for sample-accurate automation.
StereoSignal renderLv2 (Lv2Instance& lv2, const StereoSignal& input, const std::vector<Automation>& automation)
{
    const auto length = static_cast<long long> (input[0].size());
    StereoSignal output { std::vector<float> (input[0].size()), std::vector<float> (input[1].size()) };
    lv2.activate();

    for (long long start = 0; start < length;)
    {
        auto end = std::min<long long> (start - start % blockSize + blockSize, length);

        for (const auto& point : automation)
        {
            if (point.sample == start)
                sendToLv2 (lv2, point);
            else if (point.sample > start && point.sample < end)
                end = point.sample;
        }

        const auto at = static_cast<std::size_t> (start);
        lv2.run (&input[0][at], &input[1][at], &output[0][at], &output[1][at], static_cast<int> (end - start));
        start = end;
    }

    return output;
}

// The four parameters as every LV2 host reads them, control ports after the host's own, under
// their IDs and names, with ranges, defaults and steps in the units a person reads (semitones,
// percent as the editor shows Blur and Mix); the switch a toggle. No patch parameters besides
// them, which hosts would show a second time.
TEST (Lv2, DescribesTheFourParametersAsControlPortsInTheUnitsAPersonReads)
{
    using Properties = std::vector<std::string>;
    const Properties optional { "connectionOptional" };
    const Lv2Parameter expected[] {
        { "freeze", "Freeze", 0.0f, 1.0f, 0.0f, { "Off", "On" }, { "connectionOptional", "integer", "toggled" }, "", 0 },
        { "shift", "Shift", -12.0f, 12.0f, 0.0f, {}, optional, "semitone12TET", 2401 },
        { "blur", "Blur", 0.0f, 100.0f, 24.0f, {}, optional, "pc", 1001 },
        { "gain", "Mix", 0.0f, 100.0f, 35.0f, {}, optional, "pc", 1001 },
    };
    const auto described = Lv2Instance::describedParameterPorts();
    ASSERT_EQ (described.size(), std::size (expected));

    for (std::size_t i = 0; i < described.size(); ++i)
    {
        SCOPED_TRACE (expected[i].symbol);
        EXPECT_EQ (described[i].symbol, expected[i].symbol);
        EXPECT_EQ (described[i].name, expected[i].name);
        EXPECT_EQ (described[i].minimum, expected[i].minimum);
        EXPECT_EQ (described[i].maximum, expected[i].maximum);
        EXPECT_EQ (described[i].defaultValue, expected[i].defaultValue);
        EXPECT_EQ (described[i].scalePoints, expected[i].scalePoints);
        EXPECT_EQ (described[i].properties, expected[i].properties);
        EXPECT_EQ (described[i].unit, expected[i].unit);
        EXPECT_EQ (described[i].rangeSteps, expected[i].rangeSteps);
    }

    EXPECT_FALSE (Lv2Instance::describesPatchParameters());
}

// The one program as LV2 hosts list it: a preset with the VST3 program's name.
TEST (Lv2, DescribesOnePresetNamedAsTheVst3Program)
{
    EXPECT_EQ (Lv2Instance::describedPresetLabels(), std::vector<std::string> { "Default" });
}

struct Run
{
    const char* name;
    std::vector<Automation> automation;
};

// Every switch and glide: a hold with shift and blur, released; the host's bypass switched on
// during a hold and off again, at a mix between and at a mix of 0, where the output is the
// delayed input throughout.
const Run runs[] {
    { "freeze, shift and blur", { { 0, "Mix", 1.0 }, { 0, "Blur", 0.3 }, { 0, "Shift", 0.75 }, { 9000, "Freeze", 1.0 }, { 40000, "Freeze", 0.0 } } },
    { "bypass during a hold", { { 0, "Mix", 0.6 }, { 6000, "Freeze", 1.0 }, { 15000, "Bypass", 1.0 }, { 30000, "Bypass", 0.0 }, { 36000, "Shift", 0.2 } } },
    { "bypass at mix 0", { { 0, "Mix", 0.0 }, { 5000, "Bypass", 1.0 }, { 20000, "Bypass", 0.0 }, { 30000, "Bypass", 1.0 } } },
    { "bypassed from the start", { { 0, "Bypass", 1.0 }, { 0, "Freeze", 1.0 }, { 25000, "Bypass", 0.0 } } },
    // Points on a block's start change the ports between runs; the others inside a block, which
    // the host splits there.
    { "every port between runs and inside split runs",
      { { 0, "Mix", 0.7 }, { 512, "Shift", 0.9 }, { 1024, "Blur", 0.05 }, { 2500, "Freeze", 1.0 }, { 2600, "Shift", 0.1 }, { 2601, "Blur", 0.5 }, { 3072, "Mix", 0.25 }, { 20000, "Freeze", 0.0 }, { 20001, "Mix", 1.0 }, { 30208, "Freeze", 1.0 }, { 30208, "Shift", 0.625 } } },
};

TEST (Lv2, PlaysAsTheVst3BundleThroughEverySwitchAndGlide)
{
    const auto input = music (48000);

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.name);
        Lv2Instance lv2 (sampleRate, blockSize);
        expectSameOutput (renderLv2 (lv2, input, run.automation), renderFresh (input, sampleRate, { blockSize }, run.automation));
        EXPECT_EQ (lv2.reportedLatency(), static_cast<float> (latencySamples));
    }
}

// An LV2 host says where its transport stands with a time:Position when playback starts, stops or
// moves, as Ardour does: the song then plays as through the VST3 bundle with a ProcessContext,
// after any history, from the first sample no history reaches on (two frames less a hop).
TEST (Lv2, PlaysTheSongFromItsPositionWhateverPlayedBefore)
{
    constexpr long long historyReach = 2 * 2048 - 256;
    const auto input = music (30000);
    const std::vector<Automation> song { { 0, "Freeze", 0.0 }, { 0, "Shift", 0.5 }, { 0, "Blur", 0.2 }, { 0, "Mix", 0.8 }, { 0, "Bypass", 0.0 }, { 3001, "Freeze", 1.0 }, { 7777, "Shift", 0.9 }, { 12345, "Bypass", 1.0 }, { 17001, "Bypass", 0.0 }, { 20483, "Freeze", 0.0 }, { 21011, "Mix", 1.0 } };

    LoadedPlugin vst3;
    vst3.plugin.startProcessing (sampleRate, blockSize);
    const auto reference = vst3.render (input, { blockSize }, song, Transport::playingFrom (0));

    for (const long long history : { 0LL, 177LL, 5000LL })
    {
        SCOPED_TRACE (history);
        auto other = music (history + 777);

        for (auto& channel : other)
            channel.erase (channel.begin(), channel.begin() + 777);

        Lv2Instance lv2 (sampleRate, blockSize);
        lv2.sendPosition (0, false);
        renderLv2 (lv2, other, { { 0, "Freeze", 1.0 }, { 0, "Mix", 0.4 }, { 0, "Shift", 0.2 } });
        lv2.sendPosition (0, true);
        const auto output = renderLv2 (lv2, input, song);

        for (std::size_t ch = 0; ch < 2; ++ch)
            for (auto t = static_cast<std::size_t> (history > 0 ? historyReach : 0); t < output[ch].size(); ++t)
                ASSERT_EQ (output[ch][t], reference[ch][t]) << "channel " << ch << ", song sample " << t;
    }
}

// A project saved while a sound is held and opened again: the new instance holds the same sound,
// and once the frames from before the save have left its output, plays what the saved one plays.
TEST (Lv2, AStateHoldingASoundRestoresExactly)
{
    constexpr long long before = 48 * blockSize, after = 16 * blockSize;

    // The settings come from a project, so that no glide leads up to the hold.
    Lv2Instance configured (sampleRate, blockSize);
    renderLv2 (configured, music (blockSize), { { 0, "Mix", 1.0 }, { 0, "Blur", 0.3 }, { 0, "Shift", 0.75 } });

    Lv2Instance saver (sampleRate, blockSize);
    saver.restoreState (configured.saveState());
    renderLv2 (saver, music (before), { { 9000, "Freeze", 1.0 } });
    const auto state = saver.saveState();
    ASSERT_NE (state.find ("StateString"), std::string::npos) << state;
    const StereoSignal silence { std::vector<float> (after), std::vector<float> (after) };
    const auto continuation = renderLv2 (saver, silence, {});

    Lv2Instance restored (sampleRate, blockSize);
    restored.restoreState (state);
    EXPECT_EQ (restored.saveState(), state) << "saved again before any audio, the state is the same";

    const auto output = renderLv2 (restored, silence, {});
    auto peak = 0.0f;

    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        for (std::size_t t = latencySamples; t < output[ch].size(); ++t)
        {
            ASSERT_EQ (output[ch][t], continuation[ch][t]) << "channel " << ch << ", sample " << t;
            peak = std::max (peak, std::abs (output[ch][t]));
        }
    }

    EXPECT_GT (peak, 0.05f) << "the held chord sounds";
}

// The host holds the parameters' values in their control ports, so the plug-in sends it no
// patch:Set for them: not at activation, not after a restore, not when asked with a patch:Get
// (hosts warn of a patch:Set for a property the description does not name). The restored values
// are in the state the host saved, ports included.
TEST (Lv2, SendsNoPatchMessagesForTheParametersWhichArePorts)
{
    const auto input = music (blockSize);
    Lv2Instance saver (sampleRate, blockSize);
    renderLv2 (saver, input, { { 0, "Mix", 1.0 }, { 0, "Shift", 0.75 }, { 0, "Freeze", 1.0 } });
    EXPECT_TRUE (saver.valuesSent().empty());

    Lv2Instance reopened (sampleRate, blockSize);
    reopened.restoreState (saver.saveState());
    renderLv2 (reopened, input, {});
    EXPECT_TRUE (reopened.valuesSent().empty());

    reopened.askForValues();
    renderLv2 (reopened, input, {});
    EXPECT_TRUE (reopened.valuesSent().empty());

    const std::map<std::string, float> restoredPorts { { "freeze", 1.0f }, { "shift", 6.0f }, { "blur", 24.0f }, { "gain", 100.0f } };

    for (const auto& [id, value] : restoredPorts)
        EXPECT_EQ (reopened.portValue (id), value) << id;
}

// A state without a held sound restores every parameter and the host's bypass: the restored
// instance plays as a VST3 instance given the same settings before it started processing.
TEST (Lv2, ParametersAndBypassRestore)
{
    const Settings settings { { "Mix", 0.8 }, { "Blur", 0.1 }, { "Shift", 0.9 }, { "Bypass", 1.0 } };
    const std::vector<Automation> bypassOff { { 8000, "Bypass", 0.0 } };
    const auto input = music (16 * blockSize);

    Lv2Instance saver (sampleRate, blockSize);
    renderLv2 (setBeforeActivation (saver, settings), input, {});

    Lv2Instance restored (sampleRate, blockSize);
    restored.restoreState (saver.saveState());
    expectSameOutput (renderLv2 (restored, input, bypassOff), renderVst3Set (settings, input, bypassOff));
}

// A project saved before the parameters were control ports holds their values in its state
// only: the host gives the new ports their defaults, and the plug-in plays the state's values,
// as a VST3 instance given them does, until the host moves a port.
TEST (Lv2, AStateWithoutPortValuesKeepsItsValuesUntilAPortMoves)
{
    const Settings settings { { "Freeze", 1.0 }, { "Mix", 0.8 }, { "Blur", 0.1 }, { "Shift", 0.9 } };
    const std::vector<Automation> shiftMoved { { 9000, "Shift", 0.25 } };
    const auto input = music (16 * blockSize);

    Lv2Instance saver (sampleRate, blockSize);
    renderLv2 (setBeforeActivation (saver, settings), music (blockSize), {});

    Lv2Instance reopened (sampleRate, blockSize);
    ASSERT_EQ (reopened.restoreStateString (saver.saveStateString()), LV2_STATE_SUCCESS);
    EXPECT_EQ (reopened.portValue ("gain"), 35.0f) << "the host's port stays at its default";
    expectSameOutput (renderLv2 (reopened, input, shiftMoved), renderVst3Set (settings, input, shiftMoved));
}

// A state saved through lilv carries the ports' values: restored into an instance whose host
// ports stood elsewhere, the ports take the saved values, and it plays as an instance that
// restored the state with its ports at their defaults.
TEST (Lv2, AStateCarriesThePortValues)
{
    const auto input = music (8 * blockSize);
    Lv2Instance saver (sampleRate, blockSize);
    renderLv2 (saver, input, { { 0, "Mix", 0.9 }, { 0, "Shift", 0.75 }, { 0, "Blur", 0.4 } });
    const auto state = saver.saveState();

    Lv2Instance restored (sampleRate, blockSize);
    restored.set ("gain", 10.0f);
    restored.set ("shift", -7.2f);
    restored.set ("freeze", 1.0f);
    restored.restoreState (state);

    const std::map<std::string, float> expected { { "freeze", 0.0f }, { "shift", 6.0f }, { "blur", 40.0f }, { "gain", 90.0f } };

    for (const auto& [id, value] : expected)
        EXPECT_EQ (restored.portValue (id), value) << id;

    Lv2Instance fresh (sampleRate, blockSize);
    fresh.restoreState (state);
    expectSameOutput (renderLv2 (restored, input, {}), renderLv2 (fresh, input, {}));
}
// The values a host gives the ports before it activates the instance (a command-line host's
// settings, a project's values) are where it starts, as a VST3 instance given them before it
// starts processing: nothing glides to them.
TEST (Lv2, PortsSetBeforeActivationAreWhereItStarts)
{
    const Settings settings { { "Mix", 0.7 }, { "Blur", 0.5 }, { "Shift", 0.8 }, { "Freeze", 1.0 } };
    const auto input = music (8 * blockSize);

    Lv2Instance lv2 (sampleRate, blockSize);
    expectSameOutput (renderLv2 (setBeforeActivation (lv2, settings), input, {}), renderVst3Set (settings, input));
}
} // namespace
