/*
 * Starts the render program as a child process and collects its exit status and output, and
 * supplies the scratch folders and audio files that go with it. A run sends the child's stdout and
 * stderr to two files in a scratch folder of its own, waits for the child to end, and reads both
 * files back before that folder is deleted. The audio helpers go through JUCE's format classes, so
 * a written file can be read back with its rate, bit depth and sample type.
 */
#include "RenderTool.h"

#include "renderer/AudioWriter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace
{
std::string contentsOf (const std::string& path)
{
    std::ifstream stream (path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Debug builds of JUCE announce their version on stderr as a program starts.
std::string withoutJuceBanner (const std::string& text)
{
    std::istringstream lines (text);
    std::string kept, line;

    // getline drops the newline and the loop puts one back, so a last line that had none gains
    // one, while empty text stays empty.
    while (std::getline (lines, line))
        if (line.rfind ("JUCE v", 0) != 0)
            kept += line + "\n";

    return kept;
}
} // namespace

ToolRun runRenderTool (const std::vector<std::string>& arguments)
{
    const ScratchFolder streams;
    const auto outPath = streams.path ("stdout");
    const auto errPath = streams.path ("stderr");

    std::vector<char*> argv;
    std::string program = ZADAZOR_RENDER;
    argv.push_back (program.data());

    // execv takes pointers to writable characters, hence the copies; the pointers hold because the
    // vector is not resized after they are taken.
    auto copies = arguments;
    for (auto& argument : copies)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    const auto child = fork();

    if (child == 0)
    {
        const auto out = open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto err = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2 (out, STDOUT_FILENO);
        dup2 (err, STDERR_FILENO);
        unsetenv ("DISPLAY");
        execv (program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and unflushed buffers
        // inherited from the parent; 127 is what a shell reports for a command it cannot find.
        _exit (127);
    }

    ToolRun run;
    int status = 0;

    // As in a shell, a child killed by signal 11 gives 128 + 11 = 139. If fork or waitpid fails,
    // the status stays at -1.
    if (child > 0 && waitpid (child, &status, 0) == child)
        run.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

    run.out = contentsOf (outPath);
    run.err = withoutJuceBanner (contentsOf (errPath));
    return run;
}

std::string bundlePath()
{
    return ZADAZOR_VST3_BUNDLE;
}

// mkdtemp, because tests run in parallel processes that would otherwise pick the same name.
ScratchFolder::ScratchFolder()
{
    // mkdtemp overwrites the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("zadazor-render-test-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a scratch folder in " + pattern);

    folder = juce::File (pattern);
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

std::string ScratchFolder::path (const std::string& name) const
{
    return folder.getChildFile (name).getFullPathName().toStdString();
}

std::map<std::string, juce::MemoryBlock> ScratchFolder::snapshot() const
{
    std::map<std::string, juce::MemoryBlock> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock contents;
        entry.getFile().loadFileAsData (contents);
        // Paths relative to the folder make snapshots comparable. A subfolder gets an entry too,
        // with empty contents.
        files[entry.getFile().getRelativePathFrom (folder).toStdString()] = contents;
    }

    return files;
}

juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
    juce::AudioBuffer<float> audio (numChannels, numSamples);

    // The peak stays below 0.4 + 0.3 = 0.7, so integer formats do not clip it.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (ch, i, noise (random) + 0.3f * std::sin (0.003f * float (i) * float (ch + 1)));

    return audio;
}

void writeAudio (const std::string& path, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const juce::File file (path);
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());

    if (format == nullptr)
        return;

    // FileOutputStream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    const auto writer = createAudioWriter (*format, stream, sampleRate, audio.getNumChannels(), bitsPerSample);

    if (writer == nullptr)
        return;

    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

AudioFile readAudio (const std::string& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));

    AudioFile file;

    if (reader == nullptr)
        return file;

    file.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&file.audio, 0, file.audio.getNumSamples(), 0, true, true);
    file.sampleRate = reader->sampleRate;
    file.bitsPerSample = reader->bitsPerSample;
    file.isFloat = reader->usesFloatingPointData;
    return file;
}
