#pragma once

// The stereo channel buffers and the ProcessData of one process call, for any sample count a
// host claims (up to the buffers' capacity for the audio itself).

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <vector>

namespace vst3host
{

class StereoBlock
{
public:
    explicit StereoBlock (int capacity);

    StereoBlock (const StereoBlock&) = delete;
    StereoBlock& operator= (const StereoBlock&) = delete;

    float* input (int channel) { return inputs[channel].data(); }
    float* output (int channel) { return outputs[channel].data(); }

    Steinberg::tresult process (Steinberg::Vst::IAudioProcessor& processor, Steinberg::int32 numSamples,
                                Steinberg::Vst::IParameterChanges* changes = nullptr,
                                Steinberg::Vst::ProcessContext* context = nullptr);

    // The data of that call, for a test to bend, or to bend the buses it points at, into a shape a
    // host should not send.
    Steinberg::Vst::ProcessData processData (Steinberg::int32 numSamples,
                                             Steinberg::Vst::IParameterChanges* changes = nullptr,
                                             Steinberg::Vst::ProcessContext* context = nullptr);

private:
    std::vector<float> inputs[2], outputs[2];
    float* inputPointers[2];
    float* outputPointers[2];

public:
    Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
};

} // namespace vst3host
