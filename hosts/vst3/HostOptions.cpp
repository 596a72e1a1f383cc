/*
 * Turns command-line words into an Options in one left-to-right pass: an option consumes the word
 * after it, other words become positional, and each --set value goes through parseSetting. The
 * checks on the whole command line wait until every word is read. Unusable input ends in an
 * exception, so a caller never receives a half-filled Options.
 */
#include "HostOptions.h"

#include <stdexcept>

namespace vst3host
{
namespace
{
ParameterSetting parseSetting (const std::string& text)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        throw std::invalid_argument ("a setting reads NAME=VALUE[@SAMPLE], not " + text);

    ParameterSetting setting;
    setting.name = text.substr (0, equals);
    const auto at = text.find ('@', equals);
    // For "Gain=0.5@4800", equals is 4 and at is 8, so three characters from position 5 give 0.5.
    // Without an @ the count is huge and substr stops at the end of the text.
    setting.value = std::stod (text.substr (equals + 1, at - equals - 1));

    if (at != std::string::npos)
        setting.sample = std::stoll (text.substr (at + 1));

    return setting;
}
} // namespace

Options parseOptions (const std::vector<std::string>& arguments)
{
    Options options;

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto hasValue = i + 1 < arguments.size();

        // An option that is the last word has no value, so it falls through to the "--" branch and
        // is reported as unknown.
        if (argument == "--set" && hasValue)
            options.settings.push_back (parseSetting (arguments[++i]));
        else if (argument == "--rate" && hasValue)
            options.sampleRate = std::stod (arguments[++i]);
        else if (argument == "--save" && hasValue)
            options.saveStateTo = arguments[++i];
        else if (argument == "--play" && hasValue)
            options.playSamples = std::stoll (arguments[++i]);
        else if (argument == "--block" && hasValue)
            options.blockSize = static_cast<Steinberg::int32> (std::stol (arguments[++i]));
        else if (argument.rfind ("--", 0) == 0)
            throw std::invalid_argument ("unknown option " + argument);
        else
            options.positional.push_back (argument);
    }

    if (options.positional.empty())
        throw std::invalid_argument ("no bundle given");

    if (options.blockSize <= 0 || options.sampleRate <= 0.0)
        throw std::invalid_argument ("block size and sample rate must be positive");

    return options;
}
} // namespace vst3host
