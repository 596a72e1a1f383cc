#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

class ZadazorKeep;

/** The parameter values of one render: those set before the start and the changes during it, in
    time order, each already turned into the normalised value a host sends. */
class ParameterSchedule
{
public:
    /** Checks every ID and value against the parameters of `reference`, the plug-in linked into
        the tool, whose ranges are the ones every build of it shares. Throws UsageError. */
    ParameterSchedule (const RenderOptions& options, ZadazorKeep& reference);

    /** Finds the scheduled parameters on the plug-in that renders; throws RenderError if one is missing.
        A scheduled bypass goes to the plug-in's own bypass parameter where it has one (a hosted VST3
        plug-in does), otherwise to the renderer's bypass switch. */
    void bindTo (juce::AudioProcessor& plugin);

    /** True while the renderer's own bypass switch is on: the block then goes through
        processBlockBypassed, as a host runs a plug-in that has no bypass parameter. */
    bool bypassesByCall() const;

    void applyInitialValues();

    /** Puts each change on a sample of the stream: the first sample at `sampleRate` whose time is
        at or after the change's, moved `delaySamples` later. */
    void placeChanges (double sampleRate, juce::int64 delaySamples);

    /** Applies every change placed at or before `sample`. */
    void applyChangesDueAt (juce::int64 sample);

    /** The sample of the first change not applied yet, if there is one. */
    std::optional<juce::int64> nextChangeSample() const;

    /** Changes that no sample has reached yet; after a render, those timed at or after its end. */
    size_t pendingChanges() const;

private:
    struct Target
    {
        juce::String id, name;
        juce::AudioProcessorParameter* parameter = nullptr;
    };

    struct Value
    {
        size_t target = 0;
        float normalised = 0.0f;
    };

    struct Change
    {
        double seconds = 0.0;
        Value value;
        juce::int64 sample = 0;
    };

    Value resolve (const ParameterAssignment& assignment, ZadazorKeep& reference);
    size_t targetFor (const juce::String& id, const juce::String& name);
    void apply (const Value& value);

    juce::AudioParameterBool hostBypass { juce::ParameterID { "bypass", 1 }, "Bypass", false };
    std::vector<Target> targets;
    std::vector<Value> initialValues;
    std::vector<Change> changes;
    size_t nextChange = 0;
};
