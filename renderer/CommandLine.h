#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** "ID=VALUE" as typed; the value is still text because its meaning depends on the parameter. */
struct ParameterAssignment
{
    juce::String id, value;
};

/** "SECONDS:ID=VALUE": a parameter change during the render. */
struct TimedAssignment
{
    double seconds = 0.0;
    ParameterAssignment assignment;
};

struct RenderOptions
{
    juce::File input, output;
    juce::File editorPicture;
    juce::File pluginBundle;
    int blockSize = 512;
    double tailSeconds = 0.0;
    double startSeconds = 0.0;
    bool compensateLatency = false;
    bool quiet = false;
    bool help = false;
    std::vector<ParameterAssignment> initialValues;
    std::vector<TimedAssignment> changes;

    bool rendersAudio() const { return input != juce::File(); }
    bool hostsBundle() const { return pluginBundle != juce::File(); }
    bool picturesEditor() const { return editorPicture != juce::File(); }
};

/** Reads the arguments after the program's name; throws UsageError on the first mistake. */
RenderOptions parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();

/** The whole text as one finite decimal number, or nothing. */
std::optional<double> parseNumber (const juce::String& text);
