/*
 * Reads the renderer's arguments into a RenderOptions and writes the help text. parseCommandLine
 * walks the arguments once, finds each option in one table and lets that row convert its text and
 * store it, while file names are collected aside. File count and combinations are judged after the
 * walk, because a conflicting option may come later on the line. Mistakes leave as a UsageError,
 * so a returned RenderOptions has passed these checks, unless help was asked for.
 */
#include "CommandLine.h"

#include "RenderError.h"

#include "plugin/ParameterTable.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
constexpr int largestBlock = 65536;
constexpr double longestTailSeconds = 3600.0;
// A day of song before IN starts.
constexpr double longestStartSeconds = 86400.0;

// A relative name is resolved against the working directory, an absolute one is kept. An empty
// name would come out as the working directory itself, so it is refused first.
juce::File fileArgument (const juce::String& text, const juce::String& what)
{
    if (text.isEmpty())
        throw UsageError (what + " is an empty file name");

    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

ParameterAssignment assignmentOf (const juce::String& text, const juce::String& option)
{
    const auto equals = text.indexOfChar ('=');

    // The first = separates, so a value may hold more of them. Position -1 means there is none, 0
    // that the ID is empty, and the last position that the value is.
    if (equals <= 0 || equals == text.length() - 1)
        throw UsageError (option + " takes ID=VALUE, not \"" + text + "\"");

    return { text.substring (0, equals), text.substring (equals + 1) };
}

// The first colon separates: "1.5:freeze=on" gives 1.5 and the assignment freeze=on. An empty
// time, as in ":freeze=on", fails in parseNumber. Times have no upper limit here; placeChanges
// copes with those too large for a sample number.
TimedAssignment timedAssignmentOf (const juce::String& text)
{
    const auto colon = text.indexOfChar (':');

    if (colon < 0)
        throw UsageError ("--at takes SECONDS:ID=VALUE, not \"" + text + "\"");

    const auto timeText = text.substring (0, colon);
    const auto seconds = parseNumber (timeText);

    if (! seconds || *seconds < 0.0)
        throw UsageError ("--at: bad time \"" + timeText + "\" (seconds from the start, 0 or more)");

    return { *seconds, assignmentOf (text.substring (colon + 1), "--at") };
}

int blockSizeOf (const juce::String& text)
{
    const auto size = parseNumber (text);

    // A number equals its floor only when it is whole: 512 passes, 512.5 has the floor 512 and
    // fails. Without a number this is false, which keeps the test below from reading an empty
    // optional.
    const auto whole = size && std::floor (*size) >= *size;

    if (! whole || *size < 1.0 || *size > largestBlock)
        throw UsageError ("--block takes a whole number of samples from 1 to " + juce::String (largestBlock)
                          + ", not \"" + text + "\"");

    return static_cast<int> (*size);
}

double secondsOf (const juce::String& text, const char* option, double longest)
{
    const auto seconds = parseNumber (text);

    if (! seconds || *seconds < 0.0 || *seconds > longest)
        throw UsageError (juce::String (option) + " takes seconds from 0 to " + juce::String (longest) + ", not \""
                          + text + "\"");

    return *seconds;
}

// One row of the option table. shortName may be null, and apply gets an empty text when takesValue
// is false.
struct Option
{
    const char* longName;
    const char* shortName;
    bool takesValue;
    std::function<void (RenderOptions&, const juce::String&)> apply;
};

// Built on the first call and kept until the program ends, so the references optionNamed returns
// stay valid. usageText describes the options by hand, so a row added here needs its line there.
const std::vector<Option>& allOptions()
{
    static const std::vector<Option> options {
        { "--set", nullptr, true,
          [] (RenderOptions& o, const juce::String& v) { o.initialValues.push_back (assignmentOf (v, "--set")); } },
        { "--at", nullptr, true,
          [] (RenderOptions& o, const juce::String& v) { o.changes.push_back (timedAssignmentOf (v)); } },
        { "--block", nullptr, true, [] (RenderOptions& o, const juce::String& v) { o.blockSize = blockSizeOf (v); } },
        { "--tail", nullptr, true, [] (RenderOptions& o, const juce::String& v) { o.tailSeconds = secondsOf (v, "--tail", longestTailSeconds); } },
        { "--start", nullptr, true,
          [] (RenderOptions& o, const juce::String& v) { o.startSeconds = secondsOf (v, "--start", longestStartSeconds); } },
        { "--compensate-latency", nullptr, false,
          [] (RenderOptions& o, const juce::String&) { o.compensateLatency = true; } },
        { "--editor-png", nullptr, true,
          [] (RenderOptions& o, const juce::String& v) { o.editorPicture = fileArgument (v, "--editor-png"); } },
        { "--plugin", nullptr, true,
          [] (RenderOptions& o, const juce::String& v) { o.pluginBundle = fileArgument (v, "--plugin"); } },
        { "--quiet", "-q", false, [] (RenderOptions& o, const juce::String&) { o.quiet = true; } },
        { "--help", "-h", false, [] (RenderOptions& o, const juce::String&) { o.help = true; } },
    };
    return options;
}

const Option& optionNamed (const juce::String& name)
{
    for (const auto& option : allOptions())
        if (name == option.longName || (option.shortName != nullptr && name == option.shortName))
            return option;

    throw UsageError ("unknown option " + name + " (see --help)");
}

void checkCombinations (const RenderOptions& options, bool tailGiven)
{
    if (options.hostsBundle() && options.picturesEditor())
        throw UsageError ("--editor-png cannot picture a plug-in run with --plugin: a VST3 editor draws into a "
                          "window of its own");

    if (options.rendersAudio())
        return;

    if (! options.picturesEditor())
        throw UsageError ("missing IN and OUT (see --help)");

    // A picture alone has no stream for these to act on. tailGiven is needed because --tail 0
    // leaves tailSeconds at its default and would go unnoticed.
    if (! options.changes.empty() || tailGiven || options.compensateLatency)
        throw UsageError ("--at, --tail and --compensate-latency need IN and OUT");
}
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.toStdString();

    // strtod would skip leading white space, but the whole text has to be the number.
    if (utf8.empty() || juce::CharacterFunctions::isWhitespace (text[0]))
        return std::nullopt;

    char* end = nullptr;
    // strtod sets errno on a range error and does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // The end pointer must reach the last byte, so "12abc" and "3 " fail. ERANGE catches numbers
    // too large for a double, such as 1e999, and isfinite the words inf and nan.
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

RenderOptions parseCommandLine (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray files;
    bool tailGiven = false;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone - counts as a file name, and so does everything after --, which lets a file name
        // begin with a dash.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            files.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Only the long form can carry its value after a =, and the first one separates:
        // --set=shift=7 gives the name --set and the value shift=7.
        const auto equals = argument.startsWith ("--") ? argument.indexOfChar ('=') : -1;
        const auto name = equals < 0 ? argument : argument.substring (0, equals);
        const auto& option = optionNamed (name);

        juce::String value;

        if (option.takesValue)
        {
            // Taking the next argument also moves i past it, so it is not read again as a file or
            // an option. It is taken even if it starts with a dash: --tail -1 reaches secondsOf,
            // which refuses it.
            if (equals >= 0)
                value = argument.substring (equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                throw UsageError (name + " needs a value (see --help)");
        }
        else if (equals >= 0)
        {
            throw UsageError (name + " takes no value");
        }

        option.apply (options, value);
        tailGiven = tailGiven || name == "--tail";
    }

    // Help wins over missing files and bad combinations, but a mistake in an option has already
    // thrown above.
    if (options.help)
        return options;

    // No file names at all is left to checkCombinations, since --editor-png can do without them.
    if (files.size() == 1)
        throw UsageError ("missing OUT after IN (see --help)");

    if (files.size() > 2)
        throw UsageError ("too many arguments: \"" + files[2] + "\" (see --help)");

    if (files.size() == 2)
    {
        options.input = fileArgument (files[0], "IN");
        options.output = fileArgument (files[1], "OUT");
    }

    checkCombinations (options, tailGiven);
    return options;
}

namespace
{
juce::String rangeEnd (float value, const char* meaning)
{
    const auto number = juce::String (value, 0);
    return meaning == nullptr ? number : number + " (" + meaning + ")";
}

// The parameters' lines of the help, one per parameter as the table describes it.
juce::String parameterLines()
{
    juce::String lines;

    for (const auto& definition : zadazor::parameterTable)
    {
        // The ten-character column lines up with the bypass line that usageText writes by hand.
        auto line = "  " + juce::String (definition.id).paddedRight (' ', 10);

        if (definition.isSwitch())
            line << "on or off (also 1 or 0, true or false)";
        else
            line << rangeEnd (definition.minimum, definition.minimumMeans) << " to " << rangeEnd (definition.maximum, definition.maximumMeans);

        if (definition.unit != nullptr)
            line << " " << definition.unit;

        if (definition.alias != nullptr)
            line << "; \"" << definition.alias << "\" is accepted for \"" << definition.id << "\"";

        lines << line << "\n";
    }

    return lines;
}
} // namespace

// The defaults quoted here are typed by hand and have to follow those in RenderOptions. The
// parameter lines come from the table, and bypass is added after them.
juce::String usageText()
{
    return R"(Usage: zadazor-render IN OUT [options]
       zadazor-render --editor-png FILE [--set ID=VALUE ...]

Renders the audio file IN (WAV, AIFF or FLAC; mono or stereo) through Zadazor Keep 7a1e93b2 and
writes OUT as a 32-bit float stereo WAV at IN's sample rate. A mono IN is played into both
channels. The plug-in is prepared at IN's rate and fed blocks as a host feeds them.

Options:
  --set ID=VALUE          set a parameter before the start (repeatable)
  --at SECONDS:ID=VALUE   change a parameter during the render (repeatable); the change applies
                          from the first sample at or after SECONDS, wherever the blocks fall
  --block N               samples per block (default 512)
  --tail SECONDS          append this much silence to IN, so OUT is that much longer
  --start SECONDS         the song position of IN's first sample (default 0), which the plug-in's
                          play head reports as a DAW's does while it plays; --at times stay
                          counted from IN's start
  --compensate-latency    drop the plug-in's latency from the start of OUT (OUT keeps its length)
                          and hand each --at change to the plug-in that many samples later, as a
                          DAW that compensates latency does: the change sounds at SECONDS in OUT
  --editor-png FILE       write a PNG of the editor as it looks at the end of the render; without
                          IN and OUT, of a freshly prepared plug-in
  --plugin BUNDLE         run this VST3 bundle instead of the plug-in built into the tool
  -q, --quiet             print nothing but errors
  -h, --help              show this text

Parameters, in their own units:
)" + parameterLines()
           + R"(  bypass    on or off: the host's bypass (the input, delayed by the plug-in's latency)

Example:
  zadazor-render voice.wav frozen.wav --set shift=7 --at 1.5:freeze=on --tail 2
)";
}
