/*
 * Owns stereo input and output buffers and presents them to a processor as one bus each way. The
 * constructor wires vectors, channel pointers and buses together once; each process call then only
 * fills in a fresh ProcessData.
 */
#include "StereoBlock.h"

namespace vst3host
{

using namespace Steinberg;

StereoBlock::StereoBlock (int capacity)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        inputs[ch].resize (static_cast<std::size_t> (capacity));
        outputs[ch].resize (static_cast<std::size_t> (capacity));
        // Taken after the resize, since resizing may move the storage; a later resize would leave
        // these pointers dangling.
        inputPointers[ch] = inputs[ch].data();
        outputPointers[ch] = outputs[ch].data();
    }

    inputBus.numChannels = outputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputPointers;
    outputBus.channelBuffers32 = outputPointers;
}

tresult StereoBlock::process (Vst::IAudioProcessor& processor, int32 numSamples, Vst::IParameterChanges* changes,
                              Vst::ProcessContext* context)
{
    auto data = processData (numSamples, changes, context);
    return processor.process (data);
}

Vst::ProcessData StereoBlock::processData (int32 numSamples, Vst::IParameterChanges* changes, Vst::ProcessContext* context)
{
    Vst::ProcessData data;
    // The result points into this block's buses, so the block must outlive its use. numSamples is
    // not checked here and must not exceed the capacity.
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = changes;
    data.processContext = context;
    return data;
}

} // namespace vst3host
