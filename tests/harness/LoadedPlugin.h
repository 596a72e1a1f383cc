#pragma once

// The built bundle loaded through its VST3 interfaces alone, as a host that may misbehave drives
// it: no JUCE on this side, so every call reaches the module exactly as written here.

#include "HostServices.h"
#include "PluginInstance.h"
#include "StereoBlock.h"
#include "Vst3Module.h"

#include <array>
#include <vector>

using StereoSignal = std::array<std::vector<float>, 2>;

struct Automation
{
    long long sample;
    const char* title;
    double normalisedValue;
};

// Where the host's transport stands while a signal renders: stopped, with no ProcessContext as
// before playback ever starts, or playing the signal from a song position.
struct Transport
{
    bool playing = false;
    long long songStart = 0;
    double sampleRate = 48000.0;

    static Transport playingFrom (long long songStart) { return { true, songStart }; }
};

class LoadedPlugin
{
public:
    LoadedPlugin();

    // IComponent::setState's answer, then the state handed to the controller as a host does.
    Steinberg::tresult setState (std::vector<char> bytes);

    double normalisedValue (const char* title) const;

    Steinberg::IPluginFactory& factory() const { return module.factory(); }

    // Streams a signal through the plug-in in blocks of blockSize, each automation point handed
    // over with the block that holds its sample, at its offset there; the plug-in must be processing.
    StereoSignal render (const StereoSignal& input, int blockSize, const std::vector<Automation>& automation = {});

    // The same in blocks of the given sizes, taken in turn and from the start again when used up;
    // while the transport plays, each block's ProcessContext gives its song position.
    StereoSignal render (const StereoSignal& input, const std::vector<int>& blockSizes,
                         const std::vector<Automation>& automation, Transport transport = {});

private:
    vst3host::HostApplication host;
    vst3host::Vst3Module module;

public:
    vst3host::PluginInstance plugin;
};

// Two sines, one per channel, continuing from position, into the block's inputs.
void fillTestSignal (vst3host::StereoBlock& block, int count, long long& position);

// A slow and a fast sine in each channel, different in each.
StereoSignal music (long long length);

// 200 block sizes from 1 to largest, the same in every run.
std::vector<int> randomBlockSizes (int largest);

// A fresh instance, processing at sampleRate, renders the input in blocks of these sizes.
StereoSignal renderFresh (const StereoSignal& input, double sampleRate, const std::vector<int>& blockSizes,
                          const std::vector<Automation>& automation);
