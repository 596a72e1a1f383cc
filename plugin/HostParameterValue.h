#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    One parameter's value as the engine receives it. A host may set a parameter to a value that
    is not a number (JUCE's clamp to the range lets a NaN through), and one such block would leave
    the engine's smoothed state non-finite until the next reset; so a value that is not finite, or
    lies outside the parameter's range, is replaced by the last usable one, which starts as the
    parameter's default.

    load() runs on the audio thread and on the thread of the activation calls, never at once.
*/
class HostParameterValue
{
public:
    HostParameterValue (juce::AudioProcessorValueTreeState& state, const char* id);

    float load() noexcept;

private:
    const std::atomic<float>& raw;
    const float start;
    const float end;
    float lastUsable;
};
