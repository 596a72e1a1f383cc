#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <string>
#include <vector>

// Runs the built zadazor-render as a user does and prepares and reads the files it works on.

struct ToolRun
{
    int status = -1;
    std::string out, err;
};

/** Runs the tool with these arguments and no X display, and waits for it. */
ToolRun runRenderTool (const std::vector<std::string>& arguments);

/** Path of the built VST3 bundle. */
std::string bundlePath();

/** A fresh folder, deleted with everything in it at the end of the test. */
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();

    std::string path (const std::string& name) const;

    /** Every file in the folder, hidden ones included (temporary files are hidden), with its contents. */
    std::map<std::string, juce::MemoryBlock> snapshot() const;

    juce::File folder;
};

/** Reproducible material: noise with a slow sine under it, different in every channel. */
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, unsigned seed = 1);

/** Writes a WAV, AIFF or FLAC file, chosen by the path's extension. */
void writeAudio (const std::string& path, const juce::AudioBuffer<float>& audio, double sampleRate,
                 int bitsPerSample = 32);

struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned bitsPerSample = 0;
    bool isFloat = false;
};

/** Reads a WAV, AIFF or FLAC file back; an empty buffer if it cannot. */
AudioFile readAudio (const std::string& path);
