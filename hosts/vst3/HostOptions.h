#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <string>
#include <vector>

/** The VST3 host's command line: its positional words and options, whatever it is asked to do. */
namespace vst3host
{
/** The rate and block size a module is described and played at unless told otherwise. */
inline constexpr double describedSampleRate = 48000.0;
inline constexpr Steinberg::int32 describedBlockSize = 512;

/** --set NAME=VALUE[@SAMPLE]: a parameter by its title, at a normalised value. */
struct ParameterSetting
{
    std::string name;
    double value = 0.0;
    long long sample = -1;

    bool isAutomation() const { return sample >= 0; }
};

struct Options
{
    std::vector<std::string> positional;
    std::vector<ParameterSetting> settings;
    double sampleRate = describedSampleRate;
    Steinberg::int32 blockSize = describedBlockSize;
    std::string saveStateTo;
    long long playSamples = 0;
};

/** Reads the words after the command; throws std::invalid_argument for a word it cannot use. */
Options parseOptions (const std::vector<std::string>& arguments);
} // namespace vst3host
