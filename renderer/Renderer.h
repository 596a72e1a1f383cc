#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class ParameterSchedule;
class Progress;

struct RenderSettings
{
    int blockSize = 512;
    double tailSeconds = 0.0;
    bool compensateLatency = false;

    /** The song position of IN's first sample, which the plug-in's play head reports. */
    double startSeconds = 0.0;
};

struct RenderResult
{
    juce::int64 samples = 0;
    int outputChannels = 0;
    int latencySamples = 0;
};

/** Opens a mono or stereo WAV, AIFF or FLAC file; throws RenderError with the reason it cannot. */
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file);

/** Prepares the plug-in the way JUCE's own players do before the first block. */
void preparePlugin (juce::AudioProcessor& plugin, double sampleRate, int blockSize);

/** Prepares the plug-in at the input's rate, streams the input through it block by block, as a
    DAW's bounce does with its transport playing from the song position of IN's first sample, and
    writes the output as a 32-bit float WAV that replaces `output` only once it is complete.
    The plug-in is left prepared, as it is at the end of the render. Throws RenderError; a set
    `stopRequested` ends the render with one. */
RenderResult render (juce::AudioFormatReader& input, juce::AudioProcessor& plugin, ParameterSchedule& schedule,
                     const RenderSettings& settings, const juce::File& output, Progress& progress,
                     const std::atomic<bool>& stopRequested);
