#include "plugin/ZadazorKeep.h"

#include "plugin/ParameterIds.h"

#include <cmath>
#include <limits>

ZadazorKeep::ZadazorKeep()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "CreatedState", createParameterLayout()),
      freezeParam (parameters.getRawParameterValue (ParameterIds::freeze)),
      shiftParam (parameters.getRawParameterValue (ParameterIds::shift)),
      blurParam (parameters.getRawParameterValue (ParameterIds::blur)),
      mixParam (parameters.getRawParameterValue (ParameterIds::mix))
{
    // Both the dry and the wet path are a full frame late, from the first block on.
    setLatencySamples (latencySamples);
}

ZadazorKeep::~ZadazorKeep() = default;

const juce::String ZadazorKeep::getName() const
{
    return pluginName;
}

void ZadazorKeep::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void ZadazorKeep::releaseResources() {}

void ZadazorKeep::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    process (buffer, midiMessages, false);
}

void ZadazorKeep::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    process (buffer, midiMessages, true);
}

void ZadazorKeep::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;
    midiMessages.clear();

    if (buffer.getNumChannels() < 2)
        return;

    const auto blockParameters = currentParameters();
    bypass.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), bypassed,
                    [&] (float* left, float* right, int numSamples)
                    { engine.processBlock (left, right, numSamples, blockParameters); });
}

zadazor::EngineParameters ZadazorKeep::currentParameters() const
{
    return { mixParam->load(), blurParam->load(), shiftParam->load(), freezeParam->load() };
}

double ZadazorKeep::getTailLengthSeconds() const
{
    // A held spectrum sounds for as long as the switch stays on.
    return std::numeric_limits<double>::infinity();
}

bool ZadazorKeep::acceptsMidi() const { return false; }
bool ZadazorKeep::producesMidi() const { return false; }

void ZadazorKeep::reset()
{
    bypass.reset (sampleRate);
    engine.reset (sampleRate, currentParameters());
}

bool ZadazorKeep::hasEditor() const { return true; }

int ZadazorKeep::getNumPrograms() { return 1; }
int ZadazorKeep::getCurrentProgram() { return 0; }
void ZadazorKeep::setCurrentProgram (int) {}
const juce::String ZadazorKeep::getProgramName (int) { return {}; }
void ZadazorKeep::changeProgramName (int, const juce::String&) {}

void ZadazorKeep::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void ZadazorKeep::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    // A value that is not a finite number would reach the audio thread as NaN and poison
    // the smoothed parameters until the next reset; such a parameter keeps its value.
    for (auto child : state)
    {
        const auto& value = child.getProperty ("value");
        auto* current = parameters.getRawParameterValue (child.getProperty ("id").toString());

        if (current != nullptr && ! value.isVoid() && ! std::isfinite (static_cast<double> (value)))
            child.setProperty ("value", current->load(), nullptr);
    }

    parameters.replaceState (state);
}

bool ZadazorKeep::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZadazorKeep();
}
