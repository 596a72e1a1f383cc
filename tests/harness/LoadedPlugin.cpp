/*
 * Drives the loaded bundle block by block and makes the signals and block sizes that tests feed
 * it. render cuts a signal into blocks, sends each with the automation points that fall in it, and
 * joins the outputs again. Processing must be started first, for blocks as large as the largest
 * one rendered; renderFresh shows the whole order of start, render and stop.
 */
#include "LoadedPlugin.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace Steinberg;

// The plug-in is built from the module's factory and the host's address, so both are declared
// before it and destroyed after it.
LoadedPlugin::LoadedPlugin() : module (ZADAZOR_VST3_BUNDLE), plugin (module.factory(), &host) {}

tresult LoadedPlugin::setState (std::vector<char> bytes)
{
    MemoryStream stream (bytes.data(), static_cast<TSize> (bytes.size()));
    const auto result = plugin.component->setState (&stream);
    // The component's reading moves the position; without the rewind the controller would start
    // reading where the component stopped.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    plugin.controller->setComponentState (&stream);
    return result;
}

double LoadedPlugin::normalisedValue (const char* title) const
{
    return plugin.controller->getParamNormalized (plugin.parameterId (title));
}

StereoSignal LoadedPlugin::render (const StereoSignal& input, int blockSize, const std::vector<Automation>& automation)
{
    return render (input, std::vector<int> { blockSize }, automation);
}

StereoSignal LoadedPlugin::render (const StereoSignal& input, const std::vector<int>& blockSizes,
                                   const std::vector<Automation>& automation, Transport transport)
{
    const auto length = static_cast<long long> (input[0].size());
    StereoSignal output { std::vector<float> (input[0].size()), std::vector<float> (input[1].size()) };
    // One block serves the whole render, so it is sized for the largest; the list must not be
    // empty.
    vst3host::StereoBlock block (*std::max_element (blockSizes.begin(), blockSizes.end()));
    vst3host::ParameterChanges changes;
    std::size_t nextSize = 0;

    for (long long start = 0, blockSize = 0; start < length; start += blockSize)
    {
        blockSize = blockSizes[nextSize];
        nextSize = (nextSize + 1) % blockSizes.size();
        // The last block may be cut short: 1000 samples in blocks of 512 give 512 and 488. start
        // still advances by the full size, to 1024, which ends the loop. Sizes must be positive
        // for it to advance.
        const auto count = static_cast<int32> (std::min<long long> (blockSize, length - start));

        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (input[static_cast<std::size_t> (ch)].begin() + start, count, block.input (ch));

        changes.clear();

        for (const auto& point : automation)
        {
            // Each point goes to the one block that holds its sample: in blocks of 512, sample
            // 7777 falls in the block starting at 7680, at offset 97. A point past the signal's
            // end is not sent.
            if (point.sample >= start && point.sample < start + count)
            {
                int32 index = 0;
                changes.addParameterData (plugin.parameterId (point.title), index)
                    ->addPoint (static_cast<int32> (point.sample - start), point.normalisedValue, index);
            }
        }

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = transport.sampleRate;
        // The song position starts from songStart, while the continuous time counts from this
        // render's first sample.
        context.projectTimeSamples = transport.songStart + start;
        context.continousTimeSamples = start;

        vst3host::check (block.process (*plugin.processor, count, &changes, transport.playing ? &context : nullptr),
                         "IAudioProcessor::process");

        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (block.output (ch), count, output[static_cast<std::size_t> (ch)].begin() + start);
    }

    return output;
}

// position moves on by count, so the next call continues both sines without a jump.
void fillTestSignal (vst3host::StereoBlock& block, int count, long long& position)
{
    for (int i = 0; i < count; ++i, ++position)
    {
        block.input (0)[i] = 0.5f * std::sin (0.031f * static_cast<float> (position));
        block.input (1)[i] = 0.4f * std::sin (0.057f * static_cast<float> (position));
    }
}

StereoSignal music (long long length)
{
    StereoSignal signal { std::vector<float> (static_cast<std::size_t> (length)),
                          std::vector<float> (static_cast<std::size_t> (length)) };

    for (long long t = 0; t < length; ++t)
    {
        const auto x = static_cast<float> (t);
        signal[0][static_cast<std::size_t> (t)] = 0.5f * std::sin (0.031f * x) + 0.2f * std::sin (0.27f * x);
        signal[1][static_cast<std::size_t> (t)] = 0.4f * std::sin (0.057f * x) + 0.1f * std::sin (0.41f * x);
    }

    return signal;
}

std::vector<int> randomBlockSizes (int largest)
{
    // The fixed seed lets a failing render be repeated with the same sizes.
    std::mt19937 rng (7);
    std::uniform_int_distribution<int> size (1, largest);
    std::vector<int> sizes (200);

    for (auto& s : sizes)
        s = size (rng);

    return sizes;
}

StereoSignal renderFresh (const StereoSignal& input, double sampleRate, const std::vector<int>& blockSizes,
                          const std::vector<Automation>& automation)
{
    LoadedPlugin loaded;
    loaded.plugin.startProcessing (sampleRate, *std::max_element (blockSizes.begin(), blockSizes.end()));
    auto output = loaded.render (input, blockSizes, automation);
    loaded.plugin.stopProcessing();
    return output;
}
