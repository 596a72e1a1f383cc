/*
 * Runs an audio file through a plug-in offline and writes the result as a WAV. render() prepares
 * the plug-in, works out the stream length from input, tail and latency, then goes block by block:
 * read, cut at parameter changes, process in place, drop the leading latency, write. The output
 * goes through a ReplacingFile, so an exception anywhere in the loop leaves the previous target as
 * it was. The plug-in must be prepared before its latency is read, and the changes placed before
 * the first block.
 */
#include "Renderer.h"

#include "AudioWriter.h"
#include "ParameterSchedule.h"
#include "Progress.h"
#include "RenderError.h"
#include "ReplacingFile.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int outputBitsPerSample = 32;

// Fills the whole block whatever the position: samples past the end of the input become silence,
// which feeds the tail and the latency. With an input of 1000 samples and blocks of 512, the block
// at 512 reads 488 samples and clears 24, and a block at 1024 reads nothing.
void readInputBlock (juce::AudioFormatReader& input, juce::AudioBuffer<float>& block, juce::int64 start)
{
    const auto available = static_cast<int> (
        juce::jlimit<juce::int64> (0, block.getNumSamples(), input.lengthInSamples - start));

    // A mono reader copies its one channel into both channels of the block.
    if (available > 0 && ! input.read (&block, 0, available, start, true, true))
        throw RenderError ("cannot read the input at sample " + juce::String (start));

    block.clear (available, block.getNumSamples() - available);
}

struct WavOutput
{
    WavOutput (const juce::File& targetFile, double sampleRate, int numChannels) : target (targetFile), file (targetFile)
    {
        auto opened = file.createStream();
        // Ownership is about to be passed on as a plain OutputStream, so this pointer is kept for
        // complete(), which needs the FileOutputStream to ask for its status.
        stream = opened.get();
        std::unique_ptr<juce::OutputStream> owned (std::move (opened));
        juce::WavAudioFormat wav;
        writer = createAudioWriter (wav, owned, sampleRate, numChannels, outputBitsPerSample);

        if (writer == nullptr)
            throw RenderError ("cannot write " + target.getFullPathName() + ": no WAV writer for "
                               + juce::String (numChannels) + " channels at " + juce::String (sampleRate) + " Hz");
    }

    void write (const juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        if (numSamples > 0 && ! writer->writeFromAudioSampleBuffer (block, start, numSamples))
            throw RenderError ("cannot write " + target.getFullPathName() + ": a write to the disk failed");
    }

    // The order matters: flush the writer so that its data reaches the stream, check the stream
    // while it still exists, destroy the writer to close the file, and rename last. Without this
    // call the target is never replaced.
    void complete()
    {
        writer->flush();
        file.checkWritten (*stream);
        writer.reset();
        file.commit();
    }

    juce::File target;
    ReplacingFile file;
    juce::FileOutputStream* stream = nullptr;
    // Declared after file so that it is destroyed first: when a render throws, the stream is
    // closed before the temporary file is deleted, which Windows refuses for an open file.
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
/** A DAW's play head while it bounces: playing, at the song position of each run's first sample. */
class BouncePlayHead : public juce::AudioPlayHead
{
public:
    explicit BouncePlayHead (double rate) : sampleRate (rate) {}

    void moveTo (juce::int64 sample) { position = sample; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
        return info;
    }

private:
    double sampleRate;
    juce::int64 position = 0;
};

/** Gives the plug-in a play head for as long as it lives. */
struct ScopedPlayHead
{
    ScopedPlayHead (juce::AudioProcessor& p, juce::AudioPlayHead& playHead) : plugin (p) { plugin.setPlayHead (&playHead); }
    ~ScopedPlayHead() { plugin.setPlayHead (nullptr); }

    ScopedPlayHead (const ScopedPlayHead&) = delete;
    ScopedPlayHead& operator= (const ScopedPlayHead&) = delete;

    juce::AudioProcessor& plugin;
};
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        throw RenderError (path + " is a folder, not an audio file");

    if (! file.existsAsFile())
        throw RenderError ("no such file: " + path);

    juce::AudioFormatManager formats;
    // The manager takes ownership of the formats; the flag marks WAV as the default one.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw RenderError ("cannot read " + path + " as a WAV, AIFF or FLAC file");

    if (reader->numChannels > 2)
        throw RenderError (path + " has " + juce::String (reader->numChannels)
                           + " channels; only mono and stereo files can be rendered");

    if (reader->numChannels == 0 || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        throw RenderError (path + " holds no usable audio");

    return reader;
}

void preparePlugin (juce::AudioProcessor& plugin, double sampleRate, int blockSize)
{
    // Set before prepareToPlay() so that the plug-in can already see the offline mode, the rate
    // and the block size while it prepares.
    plugin.setNonRealtime (true);
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

RenderResult render (juce::AudioFormatReader& input, juce::AudioProcessor& plugin, ParameterSchedule& schedule,
                     const RenderSettings& settings, const juce::File& output, Progress& progress,
                     const std::atomic<bool>& stopRequested)
{
    const auto sampleRate = input.sampleRate;
    preparePlugin (plugin, sampleRate, settings.blockSize);

    RenderResult result;
    result.outputChannels = plugin.getTotalNumOutputChannels();
    // Read after preparation, because a plug-in may set its latency in prepareToPlay().
    result.latencySamples = plugin.getLatencySamples();
    result.samples = input.lengthInSamples + std::llround (settings.tailSeconds * sampleRate);

    // With compensation, the first `latency` output samples are dropped and as many samples of
    // silence are fed at the end, so the output keeps its length.
    const juce::int64 dropped = settings.compensateLatency ? result.latencySamples : 0;
    const auto streamLength = result.samples + dropped;

    // A DAW that compensates latency hands the plug-in a change at the input sample whose output
    // sounds at the change's time, which is `latency` samples later in the stream.
    schedule.placeChanges (sampleRate, dropped);

    WavOutput out (output, sampleRate, result.outputChannels);
    // The plug-in processes in place, so the buffer needs room for whichever is larger, its inputs
    // or its outputs.
    juce::AudioBuffer<float> buffer (std::max (plugin.getTotalNumInputChannels(), result.outputChannels),
                                     settings.blockSize);
    juce::MidiBuffer midi;

    BouncePlayHead playHead (sampleRate);
    // Declared after playHead, so the plug-in lets go of the pointer before the play head is
    // destroyed, also when the loop throws.
    const ScopedPlayHead playing (plugin, playHead);
    const auto songStart = std::llround (settings.startSeconds * sampleRate);

    for (juce::int64 start = 0; start < streamLength; start += settings.blockSize)
    {
        // Throwing skips out.complete(), so an interrupted render does not touch the target.
        // main() sees the same flag and picks the exit status from it.
        if (stopRequested.load())
            throw RenderError ("interrupted");

        const auto length = static_cast<int> (std::min<juce::int64> (settings.blockSize, streamLength - start));
        // Refers to the first length samples of buffer without copying; the last block may be
        // shorter than the block size.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
        readInputBlock (input, block, start);

        // The block is cut at each change inside it, so that every change applies at its own sample
        // whether or not the plug-in places a host's changes inside a block.
        for (int done = 0; done < length;)
        {
            // Every change due by this sample must be taken off the schedule here. If
            // nextChangeSample() still returned the current sample, end would equal done and the
            // loop would not advance.
            schedule.applyChangesDueAt (start + done);
            const auto next = schedule.nextChangeSample();
            // For example, with a block of 512 starting at 1024 and the next change at 1200, this
            // run ends at 176 and the following one starts exactly on the change.
            const auto end = next.has_value() && *next < start + length ? static_cast<int> (*next - start) : length;
            // Another view of the same memory, so the plug-in's output lands in block, ready to be
            // written.
            juce::AudioBuffer<float> run (block.getArrayOfWritePointers(), block.getNumChannels(), done, end - done);
            playHead.moveTo (songStart + start + done);

            if (schedule.bypassesByCall())
                plugin.processBlockBypassed (run, midi);
            else
                plugin.processBlock (run, midi);

            // A plug-in may leave MIDI output in the buffer, which would otherwise be its input in
            // the next run.
            midi.clear();
            done = end;
        }

        // With 700 samples to drop and blocks of 512, the first block skips all 512, the second
        // skips 188 and later ones skip none. A fully skipped block writes nothing.
        const auto skipped = static_cast<int> (juce::jlimit<juce::int64> (0, length, dropped - start));
        out.write (block, skipped, length - skipped);
        progress.update (start + length, streamLength);
    }

    out.complete();
    progress.finish();
    return result;
}
