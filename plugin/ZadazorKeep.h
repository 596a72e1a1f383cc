#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FreezeEngine.h"
#include "plugin/DelayedBypass.h"
#include "plugin/HeldSoundHandoff.h"
#include "plugin/HostParameters.h"

#include <atomic>

// JUCE as this project patches it lets a processor refuse a saved state, so that the host hears
// of it; with a JUCE that lacks the patch the refusal stays inside the plug-in.
#if __has_include(<juce_audio_processors/processors/juce_CheckedStateRestore.h>)
    #include <juce_audio_processors/processors/juce_CheckedStateRestore.h>
using CheckedStateRestoreBase = juce::CheckedStateRestore;
#else
struct CheckedStateRestoreBase
{
    virtual ~CheckedStateRestoreBase() = default;
    virtual bool setStateInformationChecked (const void* data, int sizeInBytes) = 0;
};
#endif

// LV2 hosts show a parameter's control port as it is; JUCE as this project patches it lets the
// processor say in which units (Blur and Mix in percent, as the editor shows them).
#if __has_include(<juce_audio_processors/processors/juce_LV2ControlPortUnits.h>)
    #include <juce_audio_processors/processors/juce_LV2ControlPortUnits.h>
using LV2ControlPortUnitsBase = juce::LV2ControlPortUnits;
#else
struct LV2ControlPortUnitsBase
{
    struct Units
    {
        float scale = 1.0f;
        const char* unit = "";
    };

    virtual ~LV2ControlPortUnitsBase() = default;
    virtual Units getLV2ControlPortUnits (int parameterIndex) const = 0;
};
#endif

/** The audio processor a host drives: it wires the host's buses, parameters, state and
    lifecycle calls to the freeze engine and does no signal processing of its own. */
class ZadazorKeep : public juce::AudioProcessor, public CheckedStateRestoreBase, public LV2ControlPortUnitsBase
{
public:
    ZadazorKeep();
    ~ZadazorKeep() override;

    const juce::String getName() const override;

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    /** The bypassed block still streams through the engine, but comes out as the input delayed
        by the reported latency. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** False when the bytes are no state of this plug-in; nothing has changed then. */
    bool setStateInformationChecked (const void* data, int sizeInBytes) override;

    Units getLV2ControlPortUnits (int parameterIndex) const override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static constexpr const char* pluginName = "Zadazor Keep 7a1e93b2";

    /** The one program's name: hosts and validators list programs by name, and an empty one
        shows as a blank entry (Steinberg's validator fails it). */
    static constexpr const char* programName = "Default";
    static constexpr int latencySamples = zadazor::frameSize;
    static_assert (DelayedBypass::delaySamples == latencySamples);

    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }
    zadazor::EngineStatus engineStatus() const noexcept { return engine.status(); }
    const zadazor::DisplayLevels& displayLevels() const noexcept { return engine.displayLevels(); }

private:
    // The test harness's window on what a host cannot reach (tests/harness/ProcessorInternals.h).
    friend struct ProcessorInternals;

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, bool bypassed);
    zadazor::SongPosition songPosition() const;

    juce::AudioProcessorValueTreeState parameters;
    HostParameters hostParameters;
    zadazor::FreezeEngine engine;

    double sampleRate = 48000.0;

    // The rate the engine and the bypass were last reset for; 0 before the first reset.
    double streamRate = 0.0;

    // False from a reset of the engine until the first block after it.
    bool streamStarted = true;

    // Set by a restore, taken by the next block: the glides end at the restored values.
    std::atomic<bool> parametersRestored { false };

    // On the audio thread: drops what is held and streamed, as a new instance starts.
    void startAfresh();

    DelayedBypass bypass;

    // A held sound from a restored state, on its way to the audio thread.
    HeldSoundHandoff restoredHeld;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZadazorKeep)
};
