// What the tool writes: the audio for each input format and option, the timing of parameter
// changes, the hosted bundle against the built-in plug-in, and the editor's picture.
#include "RenderTool.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// Both the dry and the wet path of the plug-in are this late.
constexpr int latency = 2048;

// With the mix at 0 the plug-in passes its input on, `latency` samples late.
const std::vector<std::string> dryOnly { "--set", "mix=0" };

// Joins argument lists in order, so the options on the right reach the tool last. A call has to
// spell out the vector type on the left, because a bare braced list cannot be an operand.
std::vector<std::string> operator+ (std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The first sample index at which either output channel differs from the input moved `delay`
// samples later (a mono input stands for both channels), or -1 if none does.
int firstDifference (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
{
    // Samples form the outer loop so that the index returned is the earliest over both channels.
    // The length is not judged: an empty output gives -1, so tests that expect -1 also check the
    // number of samples.
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            const auto source = i - delay;
            // Outside the input, silence is expected. With a delay of 2048 and 6000 input samples,
            // output 0 to 2047 must be zero, output 2048 is held to input 0, and from 8048 on a
            // tail must be zero again.
            const auto expected = source >= 0 && source < input.getNumSamples()
                                      ? input.getSample (std::min (ch, input.getNumChannels() - 1), source)
                                      : 0.0f;

            // An exact comparison without tolerance, though -0.0 still equals 0.0 here, unlike in
            // identical().
            if (! std::equal_to<float>() (output.getSample (ch, i), expected))
                return i;
        }
    }

    return -1;
}

// Compares the bits of the samples, so even 0.0 and -0.0 count as different. The sizes have to be
// compared first, because memcmp reads as many samples from b as a has.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * size_t (a.getNumSamples())) != 0)
            return false;

    return true;
}

// With the mix at 0 the output can be checked sample for sample. Of the 6000 samples the first
// 2048 are the latency's silence, and the other 3952 must equal the start of the input.
TEST (RenderOutput, ReadsEachFormatAndWritesAFloatStereoWavAtTheInputsRateAndLength)
{
    struct Case
    {
        const char* name;
        double rate;
        int bits, channels;
    };
    const Case cases[] = {
        { "16-bit stereo.wav", 44100.0, 16, 2 },
        { "float mono.wav", 48000.0, 32, 1 },
        { "24-bit stereo.aiff", 96000.0, 24, 2 },
        { "16-bit mono.flac", 22050.0, 16, 1 },
        { "24-bit stereo.flac", 48000.0, 24, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder scratch;
        const auto in = scratch.path (c.name), out = scratch.path ("out.wav");
        writeAudio (in, testSignal (c.channels, 6000), c.rate, c.bits);
        // The expected audio is the file read back, not the generated signal, because storing it
        // in 16 or 24 bits rounds the samples.
        const auto input = readAudio (in);
        ASSERT_EQ (input.audio.getNumSamples(), 6000);

        ASSERT_EQ (runRenderTool (std::vector<std::string> { in, out } + dryOnly).status, 0);

        const auto output = readAudio (out);
        EXPECT_TRUE (output.isFloat);
        EXPECT_EQ (output.bitsPerSample, 32u);
        EXPECT_EQ (output.sampleRate, c.rate);
        // Two channels for mono inputs as well; firstDifference then holds both to the single
        // input channel.
        EXPECT_EQ (output.audio.getNumChannels(), 2);
        EXPECT_EQ (output.audio.getNumSamples(), 6000);
        EXPECT_EQ (firstDifference (output.audio, input.audio, latency), -1);
    }
}

TEST (RenderOutput, TailLengthensAndLatencyCompensationRealignsTheOutput)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
        // The samples added to the 6000 of the input, and how late the input must appear in the
        // output.
        int extraSamples, delay;
    };
    // A tail of 0.25 s is 12000 samples at 48000 Hz. Compensation brings the delay to 0 at an
    // unchanged length, so the last 2048 input samples must still be there and not be cut off with
    // the latency. The bypassed cases put mix=1 after the mix=0 of dryOnly, so the wet sound would
    // show if the bypass let it through.
    const Case cases[] = {
        { "as it comes", {}, 0, latency },
        { "with a tail", { "--tail", "0.25" }, 12000, latency },
        { "compensated", { "--compensate-latency" }, 0, 0 },
        { "compensated with a tail", { "--compensate-latency", "--tail", "0.25" }, 12000, 0 },
        { "in blocks of 100", { "--block", "100" }, 0, latency },
        { "compensated in blocks of 1", { "--block", "1", "--compensate-latency" }, 0, 0 },
        { "in one block longer than the file", { "--block", "65536" }, 0, latency },
        { "bypassed, fully wet", { "--set", "mix=1", "--set", "bypass=on" }, 0, latency },
        { "bypassed, fully wet, compensated", { "--set", "mix=1", "--set", "bypass=on", "--compensate-latency" }, 0, 0 },
    };

    const ScratchFolder scratch;
    const auto in = scratch.path ("in.wav"), out = scratch.path ("out.wav");
    // Here the output is compared with this buffer and not with the file read back, so
    // writeAudio's default format has to keep each float exactly.
    const auto input = testSignal (2, 6000);
    writeAudio (in, input, 48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (runRenderTool (std::vector<std::string> { in, out } + dryOnly + c.options).status, 0);

        const auto output = readAudio (out).audio;
        EXPECT_EQ (output.getNumSamples(), 6000 + c.extraSamples);
        EXPECT_EQ (firstDifference (output, input, c.delay), -1);
    }
}

TEST (RenderOutput, AChangeAppliesFromTheFirstSampleAtOrAfterItsTime)
{
    struct Case
    {
        double rate;
        int block;
        const char* time;
        bool compensated;
        // Counted in OUT, with or without compensation.
        int firstChangedSample;
    };
    // The expected sample is time × rate rounded up: 0.0999 × 48000 = 4795.2 gives 4796, and
    // 0.0501 × 44100 = 2209.41 gives 2210. For the product just above 4410 a plain rounding up
    // would give 4411, so the tool has to allow for that error. The blocks place the change on a
    // block's edge (4800 is 10 × 480) as well as inside one (4410 is 210 samples into a block of
    // 300).
    const Case cases[] = {
        { 48000.0, 480, "0.1", false, 4800 },
        { 48000.0, 480, "0.0999", false, 4796 },
        { 48000.0, 480, "0.1001", false, 4805 },
        { 44100.0, 441, "0.1", false, 4410 }, // 0.1 × 44100 is a hair above 4410 in doubles
        { 44100.0, 300, "0.1", false, 4410 },
        { 48000.0, 4096, "0.0600001", false, 2881 },
        { 48000.0, 480, "0.1", true, 4800 },
        { 44100.0, 1000, "0.0501", true, 2210 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, block " + juce::String (c.block) + ", at " + c.time
                      + (c.compensated ? ", compensated" : ""));
        const ScratchFolder scratch;
        const auto in = scratch.path ("in.wav"), out = scratch.path ("out.wav");
        const auto input = testSignal (2, 9000);
        writeAudio (in, input, c.rate);

        // The mix moves away from the dry signal from its first sample under the new target;
        // compensated, the output sounds the change at its time in OUT, as a DAW's bounce does.
        std::vector<std::string> arguments { in, out, "--set", "mix=0", "--block", std::to_string (c.block), "--at",
                                             std::string (c.time) + ":mix=1" };
        if (c.compensated)
            arguments.push_back ("--compensate-latency");

        ASSERT_EQ (runRenderTool (arguments).status, 0);
        // Checks the change from both sides, as a sample too early or too late gives another index
        // and no change at all gives -1. Compensated, sample 4800 of OUT leaves the plug-in as its
        // sample 6848, so the change has to reach the plug-in 2048 samples later than its time
        // says.
        EXPECT_EQ (firstDifference (readAudio (out).audio, input, c.compensated ? 0 : latency), c.firstChangedSample);
    }
}

// Changes at odd samples, the bypass and the freeze switched inside blocks: every block size
// gives the output of blocks of one sample, and the hosted bundle that of the built-in plug-in.
TEST (RenderOutput, ChangesLandOnTheirSamplesAtAnyBlockSizeBuiltInOrHosted)
{
    const ScratchFolder scratch;
    const auto in = scratch.path ("in.wav");
    writeAudio (in, testSignal (2, 22050), 44100.0);

    // The last change comes at 0.41 s, inside the 0.5 s of input. Shift and blur change at samples
    // 4424 and 4428, close enough for one block of 333 or more to hold both.
    const std::vector<std::string> session { "--set", "mix=0.7", "--at", "0.0301:freeze=on", "--at", "0.1003:shift=5",
                                             "--at", "0.1004:blur=0.9", "--at", "0.15:bypass=on", "--at",
                                             "0.2099:bypass=off", "--at", "0.31:freeze=off", "--at", "0.3101:mix=1",
                                             "--at", "0.41:freeze=on", "--compensate-latency" };

    // In blocks of one sample each change falls on a block's edge, so this render needs no change
    // inside a block and can serve as the measure for the others.
    const auto reference = scratch.path ("blocks of 1.wav");
    ASSERT_EQ (runRenderTool (std::vector<std::string> { in, reference, "--block", "1" } + session).status, 0);
    const auto expected = readAudio (reference).audio;
    // Also keeps identical() from passing on two empty files.
    ASSERT_EQ (expected.getNumSamples(), 22050);

    const struct
    {
        const char* what;
        std::vector<std::string> options;
    } renders[] = {
        { "blocks of 333", { "--block", "333" } },
        { "blocks of 4096", { "--block", "4096" } },
        { "hosted, blocks of 1024", { "--block", "1024", "--plugin", bundlePath() } },
    };

    for (const auto& render : renders)
    {
        SCOPED_TRACE (render.what);
        const auto out = scratch.path ("out.wav");
        // Each render gets the same session and overwrites out.wav; only the block size and the
        // host differ.
        ASSERT_EQ (runRenderTool (std::vector<std::string> { in, out } + session + render.options).status, 0);
        EXPECT_TRUE (identical (readAudio (out).audio, expected));
    }
}

TEST (RenderOutput, TheBundleRendersBitForBitLikeTheBuiltInPlugin)
{
    struct Case
    {
        const char* what;
        int channels;
        std::vector<std::string> options;
    };
    // The cases also use the other spellings of a setting, "freeze=1" for on and "gain=1" by the
    // parameter's id.
    const Case cases[] = {
        { "freeze on and off with shift and blur",
          2,
          { "--set", "shift=5", "--set", "blur=0.6", "--set", "mix=0.8", "--at", "0.1:freeze=on", "--at",
            "0.2:shift=-7", "--at", "0.35:freeze=off", "--block", "300" } },
        { "mono, compensated, with a tail",
          1,
          { "--compensate-latency", "--tail", "0.2", "--at", "0.05:freeze=1", "--set", "gain=1", "--block", "64" } },
        { "bypassed over a held sound and back",
          2,
          { "--set", "mix=0.7", "--at", "0.05:freeze=on", "--at", "0.15:bypass=on", "--at", "0.3:bypass=off", "--block",
            "256" } },
        { "from a song position off the hop grid",
          2,
          { "--start", "1.2345", "--set", "mix=0.9", "--at", "0.1:freeze=on", "--block", "500" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ScratchFolder scratch;
        const auto in = scratch.path ("in.wav");
        writeAudio (in, testSignal (c.channels, 22050), 44100.0);

        const auto builtIn = scratch.path ("built-in.wav"), hosted = scratch.path ("hosted.wav");
        ASSERT_EQ (runRenderTool (std::vector<std::string> { in, builtIn } + c.options).status, 0);
        // The same options as the render above, so --plugin is the only difference between the
        // two.
        ASSERT_EQ (runRenderTool (std::vector<std::string> { in, hosted, "--plugin", bundlePath() } + c.options).status,
                   0);

        const auto a = readAudio (builtIn).audio, b = readAudio (hosted).audio;
        // Two empty renders would count as identical.
        ASSERT_GT (a.getNumSamples(), 0);
        EXPECT_TRUE (identical (a, b));
    }
}

// The plug-in plays with a DAW's play head: a render of the song from a later position, with
// --start, plays what the render from the song's start plays there, once the part of the song
// that the later render did not hear has left the plug-in (less than two frames).
TEST (RenderOutput, ARenderFromLaterInTheSongPlaysAsTheWholeSongDoesThere)
{
    // reach is 4095, the number of samples at the start of the later render that may still differ.
    // Of its 17050 samples, the remaining 12955 in each channel are compared.
    constexpr int length = 22050, later = 5000, reach = 2 * 2048 - 1;
    const ScratchFolder scratch;
    const auto whole = testSignal (2, length);
    juce::AudioBuffer<float> part (2, length - later);

    // Sample t of the part is sample 5000 + t of the song, the same offset the comparison at the
    // end uses.
    for (int ch = 0; ch < 2; ++ch)
        part.copyFrom (ch, 0, whole, ch, later, length - later);

    const auto in = scratch.path ("in.wav"), inLater = scratch.path ("in-later.wav");
    writeAudio (in, whole, 44100.0);
    writeAudio (inLater, part, 44100.0);

    // The freeze at song sample 13230, counted from each file's start.
    const std::vector<std::string> settings { "--set", "mix=0.8", "--set", "shift=3", "--block", "441" };
    // Both renders must freeze at the same song sample. 0.3 × 44100 is 13230; the later file
    // starts at 0.113378685 × 44100, about 5000, and its freeze at 0.186621315 s rounds up to
    // 8230, which makes 13230 again. That lies beyond reach, so by then the later render has heard
    // all the sound that counts.
    const auto out = scratch.path ("out.wav"), outLater = scratch.path ("out-later.wav");
    ASSERT_EQ (runRenderTool (std::vector<std::string> { in, out, "--at", "0.3:freeze=on" } + settings).status, 0);
    ASSERT_EQ (runRenderTool (std::vector<std::string> { inLater, outLater, "--start", "0.113378685",
                                                         "--at", "0.186621315:freeze=on" }
                              + settings)
                   .status,
               0);

    const auto a = readAudio (out).audio, b = readAudio (outLater).audio;
    // The loop below reads a at 5000 + t for each sample of b, so a longer b would run past the
    // end of the song.
    ASSERT_EQ (b.getNumSamples(), length - later);

    for (int ch = 0; ch < 2; ++ch)
        for (int t = reach; t < b.getNumSamples(); ++t)
            ASSERT_EQ (b.getSample (ch, t), a.getSample (ch, later + t)) << "channel " << ch << ", song sample " << later + t;
}

TEST (RenderOutput, PicturesTheEditorOfAFreshPluginAndAtTheEndOfARender)
{
    const ScratchFolder scratch;
    const auto in = scratch.path ("in.wav"), out = scratch.path ("out.wav");
    const auto fresh = scratch.path ("fresh.png"), rendered = scratch.path ("rendered.png");
    writeAudio (in, testSignal (2, 24000), 48000.0);

    // A picture alone needs neither IN nor OUT.
    ASSERT_EQ (runRenderTool ({ "--editor-png", fresh }).status, 0);
    ASSERT_EQ (runRenderTool ({ in, out, "--at", "0.1:freeze=on", "--editor-png", rendered }).status, 0);

    const auto freshPicture = juce::ImageFileFormat::loadFrom (juce::File (fresh));
    const auto renderedPicture = juce::ImageFileFormat::loadFrom (juce::File (rendered));
    // An unreadable picture has empty bounds and stops the test here. The size also guarantees
    // that the panel, which ends at x 592 and y 262, lies inside both pictures.
    ASSERT_EQ (freshPicture.getBounds(), juce::Rectangle<int> (620, 414));
    ASSERT_EQ (renderedPicture.getBounds(), juce::Rectangle<int> (620, 414));

    // The upper panel shows only the engine's state (status and traces), no parameter.
    const juce::Rectangle<int> spectrumPanel (28, 86, 564, 176);
    // Counted in the panel only: the freeze setting differs between the two pictures, so its
    // control could make the whole pictures differ even if the spectrum were never drawn.
    int differingPixels = 0;

    for (int y = spectrumPanel.getY(); y < spectrumPanel.getBottom(); ++y)
        for (int x = spectrumPanel.getX(); x < spectrumPanel.getRight(); ++x)
            differingPixels += freshPicture.getPixelAt (x, y) != renderedPicture.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differingPixels, 0) << "the picture after the render shows the held spectrum";
}
} // namespace
