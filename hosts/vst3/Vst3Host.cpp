// A VST3 host built on the SDK's interface headers alone (no JUCE, no display), so that the same
// source drives a module on Linux and, cross-compiled, a Windows module under Wine. It prints
// what a host learns from the module and writes processed audio, for comparison between builds.
//
//   zadazor-vst3host describe <bundle>
//   zadazor-vst3host process <bundle> <input.f32> <output.f32> [--rate HZ] [--block N] [--set NAME=VALUE[@SAMPLE]]...
//   zadazor-vst3host state <bundle> [--set NAME=VALUE]... [--play SAMPLES] [--save FILE]
//
// Audio files are raw interleaved stereo 32-bit floats. NAME is a parameter's title and VALUE its
// normalised value. Settings without @SAMPLE are in place before playback starts, as when a host
// opens a project saved with them; one with @SAMPLE is automation, reaching the plug-in with the
// block that holds that sample. --play streams SAMPLES samples of two sines through the plug-in
// before its state is saved, as a song plays up to where it is saved (with Freeze=1 the state then
// holds a frame). --save writes the saved state's bytes to FILE as a host stores them.

#include "HostOptions.h"
#include "HostServices.h"
#include "PluginInstance.h"
#include "RawAudio.h"
#include "StereoBlock.h"
#include "Vst3Module.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
    #include <windows.h>
#endif

using namespace Steinberg;

namespace
{

using vst3host::check;
using vst3host::PluginInstance;
using vst3host::readSamples;
using vst3host::toUtf8;
using vst3host::writeSamples;

using vst3host::Options;
using vst3host::ParameterSetting;
using vst3host::parseOptions;

constexpr int numChannels = 2;

// Reduces settings to title and value for PluginInstance::applySettings. The sample position is
// dropped, while the order and any repeated titles are kept.
std::vector<std::pair<std::string, double>> titledValues (const std::vector<ParameterSetting>& settings)
{
    std::vector<std::pair<std::string, double>> result;

    for (const auto& setting : settings)
        result.emplace_back (setting.name, setting.value);

    return result;
}

// Writes two upper-case digits for each byte in memory order, so the bytes 0A FF become "0AFF".
std::string hex (const void* data, std::size_t size)
{
    std::string result;
    char digits[3];

    for (std::size_t i = 0; i < size; ++i)
    {
        std::snprintf (digits, sizeof (digits), "%02X", static_cast<const unsigned char*> (data)[i]);
        result += digits;
    }

    return result;
}

// The class ID as the SDK writes it on every platform: its four 32-bit words, most significant
// byte first. The bytes behind it are laid out per platform (COM order on Windows).
std::string classIdWords (const TUID id)
{
    // Room for 32 hex digits and the terminator.
    char text[33];
    FUID::fromTUID (id).toString (text);
    return text;
}

// Turns state bytes into one line of plain ASCII. The backslash is escaped too, so a literal
// "\x00" in the data cannot be mistaken for an escaped zero byte: the bytes 41 00 5C print as
// A\x00\x5C.
std::string printable (const char* data, std::size_t size)
{
    std::string result;
    char escaped[5];

    for (std::size_t i = 0; i < size; ++i)
    {
        // Through plain char, which may be signed, a byte such as 0x80 could turn negative, fail
        // the range test for the wrong reason and print as more than two digits.
        const auto byte = static_cast<unsigned char> (data[i]);

        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
        {
            result += static_cast<char> (byte);
        }
        else
        {
            std::snprintf (escaped, sizeof (escaped), "\\x%02X", byte);
            result += escaped;
        }
    }

    return result;
}

//==============================================================================
void describeFactory (IPluginFactory& factory)
{
    PFactoryInfo info {};
    check (factory.getFactoryInfo (&info), "IPluginFactory::getFactoryInfo");
    std::printf ("factory.vendor: %s\n", info.vendor);
    std::printf ("factory.url: %s\n", info.url);
    std::printf ("factory.email: %s\n", info.email);
    std::printf ("factory.flags: 0x%X\n", static_cast<unsigned> (info.flags));

    const auto count = factory.countClasses();
    std::printf ("factory.classes: %d\n", count);

    // Both later interfaces are optional. The query leaves a null pointer where the factory does
    // not implement one, and the matching lines are then left out of the listing.
    FUnknownPtr<IPluginFactory2> factory2 (&factory);
    FUnknownPtr<IPluginFactory3> factory3 (&factory);

    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo classInfo {};
        check (factory.getClassInfo (i, &classInfo), "IPluginFactory::getClassInfo");
        std::printf ("class.%d.name: %s\n", i, classInfo.name);
        std::printf ("class.%d.category: %s\n", i, classInfo.category);
        std::printf ("class.%d.cid: %s\n", i, classIdWords (classInfo.cid).c_str());
        // These are the raw bytes, unlike the line above. With the COM layout a first word of
        // 0x01020304 is stored as 04 03 02 01, so the two lines differ on Windows and agree on
        // Linux.
        std::printf ("class.%d.tuid: %s\n", i, hex (classInfo.cid, sizeof (TUID)).c_str());
        std::printf ("class.%d.cardinality: 0x%X\n", i, static_cast<unsigned> (classInfo.cardinality));

        if (factory2 != nullptr)
        {
            PClassInfo2 info2 {};
            check (factory2->getClassInfo2 (i, &info2), "IPluginFactory2::getClassInfo2");
            std::printf ("class.%d.flags: 0x%X\n", i, static_cast<unsigned> (info2.classFlags));
            std::printf ("class.%d.subCategories: %s\n", i, info2.subCategories);
            std::printf ("class.%d.vendor: %s\n", i, info2.vendor);
            std::printf ("class.%d.version: %s\n", i, info2.version);
            std::printf ("class.%d.sdkVersion: %s\n", i, info2.sdkVersion);
        }

        if (factory3 != nullptr)
        {
            PClassInfoW infoW {};
            check (factory3->getClassInfoUnicode (i, &infoW), "IPluginFactory3::getClassInfoUnicode");
            std::printf ("class.%d.unicode.name: %s\n", i, toUtf8 (infoW.name).c_str());
            std::printf ("class.%d.unicode.subCategories: %s\n", i, infoW.subCategories);
            std::printf ("class.%d.unicode.vendor: %s\n", i, toUtf8 (infoW.vendor).c_str());
            std::printf ("class.%d.unicode.version: %s\n", i, toUtf8 (infoW.version).c_str());
            std::printf ("class.%d.unicode.sdkVersion: %s\n", i, toUtf8 (infoW.sdkVersion).c_str());
        }
    }
}

// Prints a count for all four pairs of media type and direction, even when it is 0, so a missing
// bus shows as a value and not as an absent line.
void describeBuses (Vst::IComponent& component)
{
    const std::pair<Vst::MediaType, const char*> mediaTypes[] { { Vst::kAudio, "audio" }, { Vst::kEvent, "event" } };
    const std::pair<Vst::BusDirection, const char*> directions[] { { Vst::kInput, "input" }, { Vst::kOutput, "output" } };

    for (const auto& [mediaType, mediaName] : mediaTypes)
    {
        for (const auto& [direction, directionName] : directions)
        {
            const auto count = component.getBusCount (mediaType, direction);
            std::printf ("bus.%s.%s.count: %d\n", mediaName, directionName, count);

            for (int32 i = 0; i < count; ++i)
            {
                Vst::BusInfo info {};
                check (component.getBusInfo (mediaType, direction, i, info), "IComponent::getBusInfo");
                std::printf ("bus.%s.%s.%d: name \"%s\", channels %d, type %s, flags 0x%X\n",
                             mediaName, directionName, i, toUtf8 (info.name).c_str(), info.channelCount,
                             info.busType == Vst::kMain ? "main" : "aux", static_cast<unsigned> (info.flags));
            }
        }
    }
}

// The order of calls matters here: latency and tail are read on the new instance, then again after
// setupProcessing, and the arrangement questions come last because they may change the buses.
void describeProcessor (Vst::IAudioProcessor& processor)
{
    std::printf ("processor.sample32: %s\n", processor.canProcessSampleSize (Vst::kSample32) == kResultTrue ? "yes" : "no");
    std::printf ("processor.sample64: %s\n", processor.canProcessSampleSize (Vst::kSample64) == kResultTrue ? "yes" : "no");

    // Asks for bus 0 in each direction, so the plug-in needs at least one audio input and one
    // audio output bus to be described.
    for (auto [direction, name] : { std::pair { Vst::kInput, "input" }, std::pair { Vst::kOutput, "output" } })
    {
        // A speaker arrangement is a 64-bit mask with one bit for each speaker, hence the
        // hexadecimal output through unsigned long long.
        Vst::SpeakerArrangement arrangement = 0;
        check (processor.getBusArrangement (direction, 0, arrangement), "IAudioProcessor::getBusArrangement");
        std::printf ("processor.arrangement.%s: 0x%llX\n", name, static_cast<unsigned long long> (arrangement));
    }

    std::printf ("processor.latency.created: %u\n", processor.getLatencySamples());
    std::printf ("processor.tail.created: 0x%X\n", processor.getTailSamples());

    // Uses the fixed block size and rate shared through the vst3host namespace and not the command
    // line's, so that descriptions of two builds can be compared.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, vst3host::describedBlockSize, vst3host::describedSampleRate };
    check (processor.setupProcessing (setup), "IAudioProcessor::setupProcessing");
    std::printf ("processor.latency.prepared: %u\n", processor.getLatencySamples());
    std::printf ("processor.tail.prepared: 0x%X\n", processor.getTailSamples());

    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono, stereo = Vst::SpeakerArr::kStereo;
    // setBusArrangements is a request as well as a question: a plug-in that answers kResultTrue
    // has taken the arrangement on.
    std::printf ("processor.accepts.stereo-stereo: %s\n", processor.setBusArrangements (&stereo, 1, &stereo, 1) == kResultTrue ? "yes" : "no");
    std::printf ("processor.accepts.mono-stereo: %s\n", processor.setBusArrangements (&mono, 1, &stereo, 1) == kResultTrue ? "yes" : "no");
    std::printf ("processor.accepts.stereo-mono: %s\n", processor.setBusArrangements (&stereo, 1, &mono, 1) == kResultTrue ? "yes" : "no");
    // Goes back to stereo in and out, since one of the mono requests may have been accepted.
    processor.setBusArrangements (&stereo, 1, &stereo, 1);
}

// Besides the static information, each parameter's text is sampled at five normalised positions,
// which shows how the plug-in maps and formats values without setting any of them.
void describeParameters (Vst::IEditController& controller)
{
    const auto count = controller.getParameterCount();
    std::printf ("parameters.count: %d\n", count);

    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info {};
        check (controller.getParameterInfo (i, info), "IEditController::getParameterInfo");
        std::printf ("parameter.%d: id 0x%08X, title \"%s\", short \"%s\", units \"%s\", steps %d, default %.9g, unit %d, flags 0x%X\n",
                     i, static_cast<unsigned> (info.id), toUtf8 (info.title).c_str(), toUtf8 (info.shortTitle).c_str(),
                     toUtf8 (info.units).c_str(), info.stepCount, info.defaultNormalizedValue, info.unitId,
                     static_cast<unsigned> (info.flags));

        for (const auto normalised : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            // Zeroed because the call below is not checked: if the controller writes nothing, the
            // line shows an empty text.
            Vst::String128 text {};
            controller.getParamStringByValue (info.id, normalised, text);
            std::printf ("parameter.%d.text.%g: \"%s\"\n", i, normalised, toUtf8 (text).c_str());
        }
    }
}

void describeUnits (Vst::IEditController& controller)
{
    // IUnitInfo is an optional interface of the controller, so its absence is reported as a
    // finding and not treated as an error.
    FUnknownPtr<Vst::IUnitInfo> units (&controller);

    if (units == nullptr)
    {
        std::printf ("units: none\n");
        return;
    }

    for (int32 i = 0; i < units->getUnitCount(); ++i)
    {
        Vst::UnitInfo info {};
        check (units->getUnitInfo (i, info), "IUnitInfo::getUnitInfo");
        std::printf ("unit.%d: id %d, parent %d, name \"%s\", program list %d\n", i, info.id, info.parentUnitId,
                     toUtf8 (info.name).c_str(), info.programListId);
    }

    for (int32 i = 0; i < units->getProgramListCount(); ++i)
    {
        Vst::ProgramListInfo info {};
        check (units->getProgramListInfo (i, info), "IUnitInfo::getProgramListInfo");
        std::printf ("programList.%d: id 0x%08X, name \"%s\", programs %d\n", i, static_cast<unsigned> (info.id),
                     toUtf8 (info.name).c_str(), info.programCount);

        // Programs are addressed by the list's ID and an index within the list, not by the list's
        // own index i.
        for (int32 program = 0; program < info.programCount; ++program)
        {
            // As with the parameter texts, a name the controller does not supply prints as empty.
            Vst::String128 name {};
            units->getProgramName (info.id, program, name);
            std::printf ("programList.%d.program.%d: \"%s\"\n", i, program, toUtf8 (name).c_str());
        }
    }
}

// Runs from the outside in: entry point, factory, then one live instance, and finally the exit
// point.
int describe (vst3host::Vst3Module& module, FUnknown* host, const Options&)
{
    std::printf ("module.entry: %s\n", module.entryPointSucceeded() ? "true" : "false");
    describeFactory (module.factory());

    {
        // The inner scope destroys the instance before module.exit() runs below. An instance that
        // outlived it would be released after the module had shut down.
        PluginInstance plugin (module.factory(), host);

        TUID controllerId;
        plugin.component->getControllerClassId (controllerId);
        std::printf ("component.controller: %s\n", classIdWords (controllerId).c_str());

        describeBuses (*plugin.component);
        describeProcessor (*plugin.processor);
        describeParameters (*plugin.controller);
        describeUnits (*plugin.controller);
    }

    // Calling exit here, and not leaving it to the destructor, is what makes its answer available
    // to print. The destructor's later call then does nothing.
    std::printf ("module.exit: %s\n", module.exit() ? "true" : "false");
    return 0;
}

//==============================================================================
int process (vst3host::Vst3Module& module, FUnknown* host, const Options& options)
{
    // The bundle counts as the first positional argument, so the input is at index 1 and the
    // output at index 2.
    if (options.positional.size() != 3)
        throw std::invalid_argument ("process needs <bundle> <input.f32> <output.f32>");

    const auto interleaved = readSamples (options.positional[1]);
    // A frame holds one sample for each channel: 96000 floats are 48000 frames.
    const auto numFrames = static_cast<long long> (interleaved.size() / numChannels);

    PluginInstance plugin (module.factory(), host);
    std::vector<ParameterSetting> initialSettings, automation;

    // Settings with a sample position are held back for the block loop, the others go into the
    // state restored before playback.
    for (const auto& setting : options.settings)
        (setting.isAutomation() ? automation : initialSettings).push_back (setting);

    // A second instance takes the settings, and only its saved state reaches the instance that
    // plays. With no such settings nothing is restored, and playback starts from the plug-in's own
    // defaults.
    if (! initialSettings.empty())
    {
        PluginInstance project (module.factory(), host);
        project.applySettings (titledValues (initialSettings));
        plugin.restoreState (project.state());
    }

    plugin.startProcessing (options.sampleRate, options.blockSize);

    vst3host::StereoBlock block (options.blockSize);

    // Titles are resolved to IDs once, before the loop. Entry i belongs to automation[i], so the
    // two vectors must keep the same order.
    std::vector<Vst::ParamID> automationIds;

    for (const auto& setting : automation)
        automationIds.push_back (plugin.parameterId (setting.name));

    std::vector<float> result (interleaved.size());
    vst3host::ParameterChanges changes;

    for (long long start = 0; start < numFrames; start += options.blockSize)
    {
        // The last block may be short: 1000 frames in blocks of 512 give 512 and then 488. The
        // buffers were sized for a full block, so both fit.
        const auto blockLength = static_cast<int32> (std::min<long long> (options.blockSize, numFrames - start));

        for (int32 i = 0; i < blockLength; ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                block.input (channel)[i] = interleaved[static_cast<std::size_t> ((start + i) * numChannels + channel)];

        // The same object serves each block, so without this a change would be sent again in the
        // blocks after its own.
        changes.clear();

        for (std::size_t i = 0; i < automation.size(); ++i)
        {
            // Changes carry offsets from the start of their block. With blocks of 512, sample 1000
            // gives offset 1000 in the first block, which is out of range, and 488 in the second,
            // where it is sent. A position at or beyond the end of the input matches no block.
            const auto offset = automation[i].sample - start;

            if (offset >= 0 && offset < blockLength)
            {
                int32 index = 0;
                // Both calls write to index as an output argument, and nothing reads it
                // afterwards.
                changes.addParameterData (automationIds[i], index)->addPoint (static_cast<int32> (offset), automation[i].value, index);
            }
        }

        check (block.process (*plugin.processor, blockLength, &changes), "IAudioProcessor::process");

        // Output goes to the same frame positions as the input, so the plug-in's latency is not
        // compensated and stays visible in the file.
        for (int32 i = 0; i < blockLength; ++i)
            for (int channel = 0; channel < numChannels; ++channel)
                result[static_cast<std::size_t> ((start + i) * numChannels + channel)] = block.output (channel)[i];
    }

    plugin.stopProcessing();

    // Written only once all blocks are done, so an exception during playback leaves the output
    // file untouched.
    writeSamples (options.positional[2], result);
    std::printf ("processed %lld frames at %g Hz in blocks of %d\n", numFrames, options.sampleRate, options.blockSize);
    return 0;
}

//==============================================================================
void playSines (PluginInstance& plugin, const Options& options)
{
    plugin.startProcessing (options.sampleRate, options.blockSize);
    vst3host::StereoBlock block (options.blockSize);

    for (long long start = 0; start < options.playSamples; start += options.blockSize)
    {
        const auto blockLength = static_cast<int32> (std::min<long long> (options.blockSize, options.playSamples - start));

        for (int32 i = 0; i < blockLength; ++i)
        {
            // Counting from the start of playback, not of the block, keeps the sines continuous
            // across block boundaries. The factors are radians per sample, so the periods are
            // about 203 and 110 samples at any sample rate.
            const auto t = static_cast<float> (start + i);
            block.input (0)[i] = 0.5f * std::sin (0.031f * t);
            block.input (1)[i] = 0.4f * std::sin (0.057f * t);
        }

        // No parameter changes are passed, so the settings applied earlier hold for the whole run.
        check (block.process (*plugin.processor, blockLength), "IAudioProcessor::process");
    }

    plugin.stopProcessing();
}

// Checks a round trip: one instance produces the state, and a second one, created after the first
// is gone, must reproduce it. A difference is printed, but it does not change the exit code.
int state (vst3host::Vst3Module& module, FUnknown* host, const Options& options)
{
    std::vector<char> saved;

    {
        PluginInstance plugin (module.factory(), host);
        plugin.applySettings (titledValues (options.settings));

        // Must come between the settings and the save, so that the saved state reflects what was
        // played. With 0 samples the plug-in is never started.
        if (options.playSamples > 0)
            playSines (plugin, options);

        saved = plugin.state();
    }

    std::printf ("state.saved: %s\n", printable (saved.data(), saved.size()).c_str());

    if (! options.saveStateTo.empty())
    {
        // Binary mode keeps Windows from expanding newline bytes in the state.
        std::ofstream file (options.saveStateTo, std::ios::binary);
        file.write (saved.data(), static_cast<std::streamsize> (saved.size()));

        // Flushing brings buffered write errors to light here. A file that could not be opened is
        // caught as well, because the stream has stayed in its failed state.
        if (! file.flush())
            throw std::runtime_error ("cannot write " + options.saveStateTo);
    }

    PluginInstance restored (module.factory(), host);
    // Taken before restoreState, so it shows the defaults to compare with the saved line.
    const auto fresh = restored.state();
    std::printf ("state.fresh: %s\n", printable (fresh.data(), fresh.size()).c_str());

    restored.restoreState (saved);
    // Compares the bytes of a newly saved state, so even a different order of the same values
    // counts as a difference.
    std::printf ("state.restored: %s\n", restored.state() == saved ? "same as saved" : "differs from saved");

    for (int32 i = 0; i < restored.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        check (restored.controller->getParameterInfo (i, info), "IEditController::getParameterInfo");
        // Read from the controller, which shows whether the restored state has reached the side
        // that a host displays as well.
        std::printf ("state.restored.%s: %.9g\n", toUtf8 (info.title).c_str(), restored.controller->getParamNormalized (info.id));
    }

    return 0;
}

// Turns every std::exception into a message on stderr and exit code 1, so commands can throw at
// any depth. Otherwise the command's own result is returned.
int run (const std::vector<std::string>& arguments)
{
    using Command = int (*) (vst3host::Vst3Module&, FUnknown*, const Options&);
    const std::pair<const char*, Command> commands[] { { "describe", describe }, { "process", process }, { "state", state } };

    try
    {
        if (arguments.empty())
            throw std::invalid_argument ("usage: zadazor-vst3host describe|process|state <bundle> ...");

        for (const auto& [name, command] : commands)
        {
            if (arguments.front() == name)
            {
                // The command name is cut off first, which makes the bundle the first positional
                // argument.
                const auto options = parseOptions ({ arguments.begin() + 1, arguments.end() });
                // Declared before the module so that it is destroyed after it: the plug-in may
                // hold on to the host object for as long as the module is loaded.
                vst3host::HostApplication host;
                vst3host::Vst3Module module (options.positional.front());
                const auto result = command (module, &host, options);
                // Puts the results out while the module is still loaded, so they are not lost if
                // unloading it ends the process.
                std::fflush (stdout);
                return result;
            }
        }

        throw std::invalid_argument ("unknown command " + arguments.front());
    }
    catch (const std::exception& error)
    {
        // Sends the lines printed so far ahead of the error message, since stdout may be buffered
        // while stderr normally is not.
        std::fflush (stdout);
        std::fprintf (stderr, "zadazor-vst3host: %s\n", error.what());
        return 1;
    }
}

} // namespace

#ifdef _WIN32
// Windows hands the command line over in UTF-16; the rest of the host works in UTF-8.
int wmain (int argc, wchar_t** argv)
{
    // Filled from index 1, because run expects the command first and not the program's name.
    std::vector<std::string> arguments;

    for (int i = 1; i < argc; ++i)
    {
        // The length includes the terminating zero, which the resize below removes. Left in, it
        // would make comparisons with command names fail.
        const auto length = WideCharToMultiByte (CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument (static_cast<std::size_t> (length), '\0');
        WideCharToMultiByte (CP_UTF8, 0, argv[i], -1, argument.data(), length, nullptr, nullptr);
        argument.resize (static_cast<std::size_t> (length - 1));
        arguments.push_back (argument);
    }

    return run (arguments);
}
#else
int main (int argc, char** argv)
{
    return run ({ argv + 1, argv + argc });
}
#endif
