#include "plugin/ZadazorKeep.h"

#include "plugin/HeldSoundElement.h"
#include "plugin/Parameters.h"
#include "plugin/ParameterTable.h"
#include "plugin/SavedState.h"

#include <functional>
#include <limits>

namespace
{
// The value tree's type, the root element of every saved state.
constexpr const char* stateRoot = "CreatedState";

juce::ValueTree paramTree (const juce::String& id, const juce::var& value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}
} // namespace

ZadazorKeep::ZadazorKeep()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateRoot, createParameterLayout()),
      hostParameters (parameters)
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

    // Taken before the parameters are read: a restore sets the switch before it hands over the
    // sound, so a switch seen off here was turned off after that restore. A restore with the
    // switch on and no sound starts the instance afresh, as a new one restored from the same
    // state starts: what this one held or streamed before does not outlive it.
    restoredHeld.take ([this] (const zadazor::HeldSound* sound) {
        if (sound == nullptr)
            startAfresh();
        else if (zadazor::switchIsOn (hostParameters.engineParameters().freeze))
            engine.restoreHeld (*sound);
    });

    const auto blockParameters = hostParameters.engineParameters();
    const auto restored = parametersRestored.exchange (false, std::memory_order_acquire);

    // A stream starts at the values its first block after a reset is given, whenever the host set
    // them: VST3 hosts send their values with the first block, and LV2 hosts may connect the
    // control ports only when they first run the plug-in.
    if (restored || ! streamStarted)
        engine.jumpTo (blockParameters);

    streamStarted = true;

    auto position = songPosition();
    bypass.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), bypassed,
                    [&] (float* left, float* right, int numSamples) {
        engine.processBlock (left, right, numSamples, blockParameters, position);
        position = position.advancedBy (numSamples);
    });
}

zadazor::SongPosition ZadazorKeep::songPosition() const
{
    auto* const head = getPlayHead();

    if (head == nullptr)
        return {};

    const auto info = head->getPosition();

    if (! info.hasValue())
        return {};

    if (! info->getIsPlaying())
        return zadazor::SongPosition::stopped();

    if (const auto sample = info->getTimeInSamples())
        return zadazor::SongPosition::playingAt (*sample);

    return {};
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
    // Hosts stop and restart processing, and re-activate, on transport, buffer-size and device
    // changes: at the rate the stream already runs at, it goes on as though nothing happened.
    if (std::equal_to<double>() (streamRate, sampleRate))
        return;

    // At another rate the live stream starts afresh; a sound held with the switch on goes on.
    streamRate = sampleRate;
    streamStarted = false;
    bypass.reset (sampleRate);
    engine.reactivate (sampleRate, hostParameters.engineParameters());
}

void ZadazorKeep::startAfresh()
{
    bypass.reset (sampleRate);
    engine.reset (sampleRate, hostParameters.engineParameters());
}

bool ZadazorKeep::hasEditor() const { return true; }

int ZadazorKeep::getNumPrograms() { return 1; }
int ZadazorKeep::getCurrentProgram() { return 0; }
void ZadazorKeep::setCurrentProgram (int) {}
const juce::String ZadazorKeep::getProgramName (int) { return programName; }
void ZadazorKeep::changeProgramName (int, const juce::String&) {}

void ZadazorKeep::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    auto xml = state.createXml();

    if (xml == nullptr)
        return;

    // A sound restored but not yet taken by the audio thread is the one about to be held, and
    // after a restore without one, nothing is held until the next capture.
    if (hostParameters.freezeIsOn())
    {
        auto sound = std::make_unique<zadazor::HeldSound>();

        using Pending = HeldSoundHandoff::Pending;
        const auto pending = restoredHeld.copyPending (*sound);

        if (pending == Pending::sound || (pending == Pending::nothing && engine.readHeld (*sound)))
            xml->addChildElement (HeldSoundElement::create (*sound).release());
    }

    copyXmlToBinary (*xml, destData);
}

void ZadazorKeep::setStateInformation (const void* data, int sizeInBytes)
{
    setStateInformationChecked (data, sizeInBytes);
}

bool ZadazorKeep::setStateInformationChecked (const void* data, int sizeInBytes)
{
    // Nothing here reads parameters.state: a restore on another thread may replace it meanwhile.
    const auto xml = SavedState::parse (data, sizeInBytes, stateRoot);

    if (xml == nullptr)
        return false;

    // The state is rebuilt from our own parameters, in the saved order, so that it saves again
    // to the same bytes. A value that is not a finite number inside its parameter's range, like a
    // missing one, leaves that parameter as it is; an accepted one keeps its saved text, as the
    // value tree holds it when restored.
    const auto currentValue = [this] (const juce::String& id) {
        return juce::var (parameters.getRawParameterValue (id)->load());
    };
    juce::ValueTree state (stateRoot);

    for (auto* saved : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = saved->getStringAttribute ("id");

        if (auto* parameter = parameters.getParameter (id))
        {
            const auto text = saved->getStringAttribute ("value");
            const auto value = SavedState::readValue (text);
            const auto& range = parameter->getNormalisableRange();
            const auto usable = value.has_value() && *value >= range.start && *value <= range.end;
            state.appendChild (paramTree (id, usable ? juce::var (text) : currentValue (id)), nullptr);
        }
    }

    for (auto* processorParameter : getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processorParameter))
        {
            const auto& id = parameter->getParameterID();

            if (! state.getChildWithProperty ("id", id).isValid())
                state.appendChild (paramTree (id, currentValue (id)), nullptr);
        }
    }

    parameters.replaceState (state);
    parametersRestored.store (true, std::memory_order_release);

    // Handed over after the switch is set, for the audio thread to find both together.
    auto sound = std::make_unique<zadazor::HeldSound>();

    if (! hostParameters.freezeIsOn())
        restoredHeld.cancel();
    else if (HeldSoundElement::read (*xml, *sound))
        restoredHeld.post (*sound);
    else
        restoredHeld.postCaptureAnew();

    return true;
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

ZadazorKeep::Units ZadazorKeep::getLV2ControlPortUnits (int parameterIndex) const
{
    if (parameterIndex < 0 || static_cast<size_t> (parameterIndex) >= zadazor::parameterTable.size())
        return {};

    switch (zadazor::parameterTable[static_cast<size_t> (parameterIndex)].text)
    {
        case zadazor::ParameterText::percent:   return { 100.0f, "pc" };
        case zadazor::ParameterText::semitones: return { 1.0f, "semitone12TET" };
        case zadazor::ParameterText::onOff:     break;
    }

    return {};
}
