/*
 * Turns typed parameter assignments into normalised values and applies them at their samples of
 * the stream. The constructor checks them against the reference plug-in and files each under a
 * target index; bindTo then points the targets at the parameters of the plug-in that renders, and
 * placeChanges gives each change its sample. Both must run before changes are applied. The list
 * stays sorted by time, and nextChange, shared by the applying and querying methods, marks the
 * first change still to come.
 */
#include "ParameterSchedule.h"

#include "RenderError.h"

#include "plugin/ParameterTable.h"
#include "plugin/ZadazorKeep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* bypassId = "bypass";

// An unknown ID comes back merely in lower case; resolve is the one to report it.
juce::String canonicalId (const juce::String& typed)
{
    const auto id = typed.toLowerCase();

    for (const auto& definition : zadazor::parameterTable)
        if (definition.alias != nullptr && id == definition.alias)
            return definition.id;

    return id;
}

juce::String knownIds (ZadazorKeep& reference)
{
    juce::StringArray ids;

    for (auto* parameter : reference.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);

    ids.add (bypassId);
    return ids.joinIntoString (", ");
}

float switchValue (const juce::String& text, const juce::String& id)
{
    const auto word = text.toLowerCase();

    if (word == "on" || word == "true" || word == "1")
        return 1.0f;

    if (word == "off" || word == "false" || word == "0")
        return 0.0f;

    throw UsageError (id + " is on or off, not \"" + text + "\"");
}

float rangedValue (const juce::String& text, const juce::String& id, const juce::NormalisableRange<float>& range)
{
    const auto value = parseNumber (text);

    if (! value)
        throw UsageError (id + " takes a number, not \"" + text + "\"");

    // Both ends are allowed. The comparison is made in doubles, before the cast: with an end of
    // 12, 12.0000001 is refused, although it would round to 12 as a float.
    if (*value < double (range.start) || *value > double (range.end))
        throw UsageError (id + "=" + text + " is outside the range " + juce::String (range.start, 0) + " to "
                          + juce::String (range.end, 0));

    return static_cast<float> (*value);
}

// The plug-in built into the tool carries its parameter IDs. A VST3 host sees only numeric IDs
// (hashes of the real ones), so on a hosted plug-in the parameter is found by its name instead.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& id,
                                              const juce::String& name)
{
    const auto& parameters = plugin.getParameters();

    // IDs are tried on the whole list before any name, so a parameter that merely shares the name
    // cannot win over the one with the right ID.
    for (auto* parameter : parameters)
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);

        if (withId != nullptr && withId->paramID == id)
            return parameter;
    }

    for (auto* parameter : parameters)
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace

ParameterSchedule::ParameterSchedule (const RenderOptions& options, ZadazorKeep& reference)
{
    for (const auto& assignment : options.initialValues)
        initialValues.push_back (resolve (assignment, reference));

    for (const auto& change : options.changes)
        changes.push_back ({ change.seconds, resolve (change.assignment, reference) });

    // Changes typed for the same time keep their order, so the later one wins: --at 1:shift=3 --at
    // 1:shift=5 ends at 5.
    std::stable_sort (changes.begin(), changes.end(),
                      [] (const Change& a, const Change& b) { return a.seconds < b.seconds; });
}

ParameterSchedule::Value ParameterSchedule::resolve (const ParameterAssignment& assignment, ZadazorKeep& reference)
{
    const auto id = canonicalId (assignment.id);

    // Bypass is not looked up in the reference; its on and off are already the normalised 1 and 0.
    if (id == bypassId)
        return { targetFor (id, hostBypass.getName (1024)), switchValue (assignment.value, assignment.id) };

    auto* parameter = reference.parameterState().getParameter (id);

    if (parameter == nullptr)
        throw UsageError ("unknown parameter \"" + assignment.id + "\" (known: " + knownIds (reference) + ")");

    const auto value = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
                           ? switchValue (assignment.value, assignment.id)
                           : rangedValue (assignment.value, assignment.id, parameter->getNormalisableRange());

    return { targetFor (id, parameter->getName (1024)), parameter->convertTo0to1 (value) };
}

// Gives an ID one target however often it is scheduled. Callers keep an index because the vector
// may move its elements as it grows; the parameter pointer stays null until bindTo.
size_t ParameterSchedule::targetFor (const juce::String& id, const juce::String& name)
{
    const auto known = std::find_if (targets.begin(), targets.end(), [&] (const Target& t) { return t.id == id; });

    if (known != targets.end())
        return static_cast<size_t> (known - targets.begin());

    targets.push_back ({ id, name, nullptr });
    return targets.size() - 1;
}

void ParameterSchedule::bindTo (juce::AudioProcessor& plugin)
{
    for (auto& target : targets)
    {
        if (target.id == bypassId)
        {
            auto* own = plugin.getBypassParameter();
            target.parameter = own != nullptr ? own : &hostBypass;
            continue;
        }

        target.parameter = findParameter (plugin, target.id, target.name);

        if (target.parameter == nullptr)
            throw RenderError ("the plug-in has no parameter \"" + target.name + "\"");
    }
}

void ParameterSchedule::apply (const Value& value)
{
    auto* parameter = targets[value.target].parameter;
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (value.normalised);
}

void ParameterSchedule::applyInitialValues()
{
    for (const auto& value : initialValues)
        apply (value);
}

void ParameterSchedule::placeChanges (double sampleRate, juce::int64 delaySamples)
{
    // A sample's time and the typed time are compared as doubles, which keeps a time that falls
    // exactly on a sample (0.1 s at 44100 Hz) on that sample, although 0.1 × 44100 is a hair above
    // 4410 in doubles.
    const auto timeOf = [sampleRate] (juce::int64 sample) { return static_cast<double> (sample) / sampleRate; };

    // Far enough out that no stream reaches it, and that the delay cannot overflow it.
    constexpr auto never = std::numeric_limits<juce::int64>::max() / 2;

    for (auto& change : changes)
    {
        const auto exact = std::ceil (change.seconds * sampleRate);

        // Tested before the cast, because converting a double beyond the range of int64 is
        // undefined.
        if (exact >= static_cast<double> (never))
        {
            change.sample = never;
            continue;
        }

        auto sample = static_cast<juce::int64> (exact);

        // Rounding in the product can put the first guess beside the right sample, so the two
        // loops settle it by comparing times. For 0.07 s at 44100 Hz the product lands just above
        // 3087 and ceil gives 3088; sample 3087 already has the time 0.07, so this loop steps back
        // to it.
        while (sample > 0 && timeOf (sample - 1) >= change.seconds)
            --sample;

        while (timeOf (sample) < change.seconds)
            ++sample;

        change.sample = sample + delaySamples;
    }
}

void ParameterSchedule::applyChangesDueAt (juce::int64 sample)
{
    // The cursor only moves forward, so each change is applied once, and the loop can stop at the
    // first later change because samples do not fall along the list.
    for (; nextChange < changes.size() && changes[nextChange].sample <= sample; ++nextChange)
        apply (changes[nextChange].value);
}

std::optional<juce::int64> ParameterSchedule::nextChangeSample() const
{
    if (nextChange == changes.size())
        return std::nullopt;

    return changes[nextChange].sample;
}

bool ParameterSchedule::bypassesByCall() const
{
    // The switch counts only if bindTo tied a target to it; a plug-in with its own bypass
    // parameter gets the value there, and the answer here is false.
    const auto bound = std::any_of (targets.begin(), targets.end(),
                                    [this] (const Target& t) { return t.parameter == &hostBypass; });
    return bound && hostBypass.get();
}

size_t ParameterSchedule::pendingChanges() const
{
    return changes.size() - nextChange;
}
