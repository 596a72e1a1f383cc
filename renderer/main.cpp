// zadazor-render: runs the plug-in over an audio file as a host would, offline.
#include "CommandLine.h"
#include "EditorPicture.h"
#include "ParameterSchedule.h"
#include "PluginLoader.h"
#include "Progress.h"
#include "Renderer.h"
#include "RenderError.h"

#include "plugin/ZadazorKeep.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace
{
constexpr int usageFailure = 2;
constexpr int renderFailure = 1;
// Follows the shell convention of 128 plus the signal number, here SIGINT's 2. SIGTERM ends with
// the same status, because the handler does not record which signal came.
constexpr int interruptedBySignal = 130;

// The rate a host most often prepares a freshly loaded plug-in at.
constexpr double pictureSampleRate = 48000.0;

// Set by the signal handler, polled by render() once per block and read by main() to choose the
// exit status.
std::atomic<bool> stopRequested { false };

// Does nothing but set the flag, since little else is allowed inside a signal handler. The render
// then ends through an ordinary exception, so destructors run and the temporary file is removed.
void requestStop (int)
{
    stopRequested.store (true);
}

// Catches the same file under another spelling, through a symbolic link or as a hard link.
bool sameFile (const juce::File& a, const juce::File& b)
{
    // With an error code, equivalent() returns false instead of throwing when a file does not
    // exist, as is usual for an output not yet written.
    std::error_code error;
    return a == b
           || std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

// Runs before anything is loaded or opened, so a wrong name costs no render. The comparisons with
// IN and OUT apply only when audio is rendered, as those names have no use otherwise.
void checkOutputFiles (const RenderOptions& options)
{
    if (options.rendersAudio())
    {
        if (! options.output.hasFileExtension ("wav"))
            throw UsageError ("OUT must be a .wav file: " + options.output.getFullPathName());

        if (sameFile (options.input, options.output))
            throw UsageError ("OUT is the same file as IN (" + options.output.getFullPathName()
                              + "); the input is never overwritten");
    }

    if (! options.picturesEditor())
        return;

    const auto& picture = options.editorPicture;

    if (! picture.hasFileExtension ("png"))
        throw UsageError ("--editor-png must name a .png file: " + picture.getFullPathName());

    if (options.rendersAudio() && sameFile (options.input, picture))
        throw UsageError ("--editor-png names IN (" + picture.getFullPathName() + "); the input is never overwritten");

    if (options.rendersAudio() && sameFile (options.output, picture))
        throw UsageError ("--editor-png and OUT name the same file: " + picture.getFullPathName());
}

void reportRender (const RenderOptions& options, const RenderResult& result, double sampleRate)
{
    // result.samples is the length written, without any dropped latency: 144000 samples at 48000
    // Hz are reported as 3.000 s.
    std::cout << "Wrote " << options.output.getFullPathName() << ": " << result.outputChannels << " channels, "
              << juce::String (static_cast<double> (result.samples) / sampleRate, 3) << " s at " << sampleRate
              << " Hz";

    if (options.compensateLatency)
        std::cout << ", latency of " << result.latencySamples << " samples removed";

    std::cout << "\n";
}

// Checks the names, opens the input, chooses the plug-in, sets its starting values, then renders
// or just prepares it, and last draws the editor. Failures leave as exceptions for main() to turn
// into a status, so the return value is 0.
int run (const RenderOptions& options)
{
    checkOutputFiles (options);

    // Created even when a bundle is hosted, because the schedule is built from this instance
    // before the plug-in to run is chosen. Moving it into plugin below keeps the object at the
    // same address.
    auto linked = std::make_unique<ZadazorKeep>();
    ParameterSchedule schedule (options, *linked);

    // Opened before the bundle is loaded, so an unreadable input is reported first. Stays null
    // when just a picture is wanted.
    const auto input = options.rendersAudio() ? openInput (options.input) : nullptr;

    std::unique_ptr<juce::AudioProcessor> plugin;

    if (options.hostsBundle())
        plugin = loadBundle (options.pluginBundle);
    else
        plugin = std::move (linked);

    // The schedule has to know the chosen plug-in before it can set values, and the values are set
    // before preparation so that the plug-in prepares with them.
    schedule.bindTo (*plugin);
    schedule.applyInitialValues();

    if (input != nullptr)
    {
        Progress progress (! options.quiet && Progress::stderrIsTerminal());
        const auto result = render (*input, *plugin, schedule,
                                    { options.blockSize, options.tailSeconds, options.compensateLatency, options.startSeconds },
                                    options.output, progress, stopRequested);

        if (! options.quiet)
        {
            reportRender (options, result, input->sampleRate);

            if (const auto pending = schedule.pendingChanges(); pending > 0)
                std::cerr << "zadazor-render: warning: " << pending
                          << " parameter change(s) timed at or after the end of the render never applied\n";
        }
    }
    else
    {
        // No render has prepared the plug-in on this path, so it is done here; both branches hand
        // on a prepared plug-in.
        preparePlugin (*plugin, pictureSampleRate, options.blockSize);
    }

    if (options.picturesEditor())
    {
        // Comes after the render, so the picture shows the plug-in as the render left it.
        writeEditorPicture (*plugin, options.editorPicture);

        if (! options.quiet)
            std::cout << "Wrote " << options.editorPicture.getFullPathName() << "\n";
    }

    plugin->releaseResources();
    return 0;
}

int fail (const std::exception& error, int status)
{
    std::cerr << "zadazor-render: " << error.what() << std::endl;
    return status;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Installed before parsing, so the handlers are in place for everything that follows.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    try
    {
        const auto options = parseCommandLine (arguments);

        if (options.help)
        {
            std::cout << usageText();
            return 0;
        }

        // The main thread becomes JUCE's message thread, where plug-ins are created and edited.
        const juce::ScopedJuceInitialiser_GUI juce;
        // run() destroys its plug-in before it returns, and therefore before the JUCE initialiser
        // above goes out of scope.
        return run (options);
    }
    catch (const UsageError& error)
    {
        // UsageError is a std::exception as well, so this handler has to stay first; otherwise a
        // bad command line would exit with 1 instead of 2.
        return fail (error, usageFailure);
    }
    catch (const std::exception& error)
    {
        // The flag decides, not the exception type, so whatever fails after a signal also counts
        // as interrupted.
        return fail (error, stopRequested.load() ? interruptedBySignal : renderFailure);
    }
}
