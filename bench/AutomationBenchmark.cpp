/** Cost of automation in JUCE's VST3 client as patched here: one process call of the built
    bundle through its raw VST3 interface, with no points, with points on the block's start, with
    a point inside the block per parameter, and with a point on every sample of every parameter,
    the worst a host can send, where the client makes its largest number of runs. */

#include "HostServices.h"
#include "PluginInstance.h"
#include "StereoBlock.h"
#include "Vst3Module.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;

enum class Points
{
    none,
    atTheStart,
    oneInsidePerParameter,
    onEverySample
};

// Parameters whose values move the sound continuously; the switches get points that keep them off.
const std::array<const char*, 3> continuous { "Shift", "Blur", "Mix" };
const std::array<const char*, 2> switches { "Freeze", "Bypass" };

struct Session
{
    explicit Session (int32 blockSize) : plugin (module.factory(), &host), block (blockSize)
    {
        plugin.startProcessing (sampleRate, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.input (ch)[i] = 0.4f * std::sin (0.01f * static_cast<float> ((ch + 1) * i));
    }

    ~Session() { plugin.stopProcessing(); }

    void addPoint (const char* title, int32 offset, double value)
    {
        int32 index = 0;
        changes.addParameterData (plugin.parameterId (title), index)->addPoint (offset, value, index);
        ++numPoints;
    }

    vst3host::HostApplication host;
    vst3host::Vst3Module module { ZADAZOR_VST3_BUNDLE };
    vst3host::PluginInstance plugin;
    vst3host::StereoBlock block;
    vst3host::ParameterChanges changes;
    int numPoints = 0;
};

void fill (Session& session, Points points, int32 blockSize)
{
    switch (points)
    {
        case Points::none:
            break;

        case Points::atTheStart:
            for (const auto* title : continuous)
                session.addPoint (title, 0, 0.5);
            for (const auto* title : switches)
                session.addPoint (title, 0, 0.0);
            break;

        case Points::oneInsidePerParameter:
            for (int32 i = 0; i < 3; ++i)
                session.addPoint (continuous[static_cast<std::size_t> (i)], blockSize / 7 * (i + 1) + 1, 0.5);
            for (int32 i = 0; i < 2; ++i)
                session.addPoint (switches[static_cast<std::size_t> (i)], blockSize / 7 * (i + 4) + 1, 0.0);
            break;

        case Points::onEverySample:
            // Values that differ from one sample to the next, so that every run changes each
            // continuous parameter and notifies its listeners.
            for (int32 offset = 0; offset < blockSize; ++offset)
            {
                for (const auto* title : continuous)
                    session.addPoint (title, offset, offset % 2 == 0 ? 0.3 : 0.6);
                for (const auto* title : switches)
                    session.addPoint (title, offset, 0.0);
            }
            break;
    }
}

void processBlock (benchmark::State& state, Points points)
{
    const auto blockSize = static_cast<int32> (state.range (0));
    Session session (blockSize);
    fill (session, points, blockSize);

    // Past the latency and into the live path's steady state.
    for (int i = 0; i < 16; ++i)
        session.block.process (*session.plugin.processor, blockSize, &session.changes);

    for (auto _ : state)
    {
        session.block.process (*session.plugin.processor, blockSize, &session.changes);
        benchmark::DoNotOptimize (session.block.output (0)[blockSize - 1]);
    }

    state.counters["points"] = session.numPoints;
}

BENCHMARK_CAPTURE (processBlock, no_points, Points::none)->Arg (512)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, five_at_the_start, Points::atTheStart)->Arg (512)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, five_inside, Points::oneInsidePerParameter)
    ->Arg (512)
    ->Arg (4096)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, five_on_every_sample, Points::onEverySample)
    ->Arg (512)
    ->Arg (4096)
    ->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
