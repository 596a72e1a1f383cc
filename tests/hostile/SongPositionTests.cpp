// A bounce is a bounce: through the raw VST3 interface with a ProcessContext, one song gives the
// same audio whatever the host played before it, whatever blocks it cuts the song into, in every
// pass of a loop, and through the host's re-activations.
#include "AutomatedSong.h"
#include "LoadedPlugin.h"
#include "SameOutput.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int largestBlock = 4096;
constexpr long long songLength = 30000;

// How far what played before a jump reaches past it: the input ring's frame reaches the last hop
// less than a frame after the jump, whose frame the output plays out for a frame more. From a
// position on the hop grid (as 0 is) that is two frames less a hop; from anywhere, less than two
// frames.
constexpr long long historyReach = 2 * 2048 - 256;
constexpr long long reachFromAnywhere = 2 * 2048 - 1;

// The song's automation, each parameter's value at the start included, as a DAW sends it when
// playback starts.
const std::vector<Automation> song = automatedSong ({
    { 0, "Freeze", 0.0 },
    { 0, "Shift", 0.5 },
    { 0, "Blur", 0.2 },
    { 0, "Mix", 0.8 },
    { 0, "Bypass", 0.0 },
});

const StereoSignal& songInput()
{
    static const auto input = music (songLength);
    return input;
}

StereoSignal slice (const StereoSignal& signal, long long from, long long length)
{
    StereoSignal part;

    for (std::size_t ch = 0; ch < 2; ++ch)
        part[ch].assign (signal[ch].begin() + from, signal[ch].begin() + from + length);

    return part;
}

// The song's points inside [from, from + length), at their offsets from `from`.
std::vector<Automation> pointsInside (long long from, long long length)
{
    std::vector<Automation> points;

    for (const auto& point : song)
        if (point.sample >= from && point.sample < from + length)
            points.push_back ({ point.sample - from, point.title, point.normalisedValue });

    return points;
}

// What a host sends playing the song from `from` for `length` samples: each parameter's value
// there, then the points after it.
std::vector<Automation> automationFrom (long long from, long long length)
{
    std::map<std::string, Automation> valueAtStart;

    for (const auto& point : song)
        if (point.sample <= from)
            valueAtStart[point.title] = { 0, point.title, point.normalisedValue };

    std::vector<Automation> sent;

    for (const auto& entry : valueAtStart)
        sent.push_back (entry.second);

    for (const auto& point : pointsInside (from + 1, length - 1))
        sent.push_back ({ point.sample + 1, point.title, point.normalisedValue });

    return sent;
}

// Plays the song's [from, from + length) as a host does when its transport rolls there.
StereoSignal playSong (LoadedPlugin& loaded, const std::vector<int>& blockSizes, long long from, long long length)
{
    return loaded.render (slice (songInput(), from, length), blockSizes, automationFrom (from, length),
                          Transport::playingFrom (from));
}

// Other audio, with other settings, that a host plays through the plug-in with its transport
// stopped: monitoring, or the tail of an earlier take.
StereoSignal otherAudio (long long length)
{
    StereoSignal signal { std::vector<float> (static_cast<std::size_t> (length)), std::vector<float> (static_cast<std::size_t> (length)) };
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);

    for (std::size_t t = 0; t < signal[0].size(); ++t)
    {
        signal[0][t] = noise (rng) + 0.4f * std::sin (0.011f * static_cast<float> (t));
        signal[1][t] = noise (rng);
    }

    return signal;
}

void expectSameOutputFrom (const StereoSignal& actual, const StereoSignal& expected, long long from)
{
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        ASSERT_EQ (actual[ch].size(), expected[ch].size());

        for (auto t = static_cast<std::size_t> (from); t < actual[ch].size(); ++t)
            ASSERT_EQ (actual[ch][t], expected[ch][t]) << "channel " << ch << ", song sample " << t;
    }
}

struct History
{
    const char* what;
    long long stoppedSamples;
    long long earlierPlayFrom;
    long long earlierPlayLength;
};

// The same song, played from position 0 after any history, in any blocks: the same audio, bit for
// bit, from the first sample no history reaches on (every sample without a history).
TEST (SongPosition, TheSameSongAfterAnyHistoryInAnyBlocks)
{
    const History histories[] = {
        { "nothing", 0, 0, 0 },
        { "96 samples stopped", 96, 0, 0 },
        { "177 samples stopped", 177, 0, 0 },
        { "240 samples stopped", 240, 0, 0 },
        { "1000 samples stopped", 1000, 0, 0 },
        { "5000 samples stopped", 5000, 0, 0 },
        { "an earlier play from 10001", 700, 10001, 9000 },
    };

    const struct
    {
        const char* what;
        std::vector<int> sizes;
    } blockings[] = {
        { "1", { 1 } },
        { "64", { 64 } },
        { "256", { 256 } },
        { "333", { 333 } },
        { "1024", { 1024 } },
        { "4096", { 4096 } },
        { "random", randomBlockSizes (largestBlock) },
    };

    LoadedPlugin plain;
    plain.plugin.startProcessing (sampleRate, largestBlock);
    const auto reference = playSong (plain, { 256 }, 0, songLength);

    // Settings the song does not start with: holding a noise, gliding, bypassed.
    const std::vector<Automation> otherSettings { { 0, "Freeze", 1.0 }, { 0, "Mix", 0.4 }, { 0, "Shift", 0.2 }, { 0, "Blur", 0.9 }, { 50, "Shift", 1.0 }, { 90, "Bypass", 1.0 } };

    for (const auto& history : histories)
    {
        for (const auto& blocking : blockings)
        {
            SCOPED_TRACE (std::string (history.what) + ", blocks of " + blocking.what);
            LoadedPlugin loaded;
            loaded.plugin.startProcessing (sampleRate, largestBlock);

            if (history.earlierPlayLength > 0)
                playSong (loaded, blocking.sizes, history.earlierPlayFrom, history.earlierPlayLength);

            loaded.render (otherAudio (history.stoppedSamples), blocking.sizes, otherSettings);
            const auto output = playSong (loaded, blocking.sizes, 0, songLength);
            const auto heard = history.stoppedSamples > 0 || history.earlierPlayLength > 0;
            expectSameOutputFrom (output, reference, heard ? historyReach : 0);
        }
    }
}

// A freeze switched on as the song starts captures at the first hop a whole frame into the song,
// measuring each bin's phase step against the hop before, whose frame reaches back before the
// start: that analysis hears silence there, whatever played, so the held sound is the same.
TEST (SongPosition, AFreezeAtTheSongsStartHoldsTheSameSoundAfterAnyHistory)
{
    const std::vector<Automation> freezeAtStart { { 0, "Mix", 1.0 }, { 0, "Blur", 0.0 }, { 0, "Shift", 0.5 }, { 5, "Freeze", 1.0 } };
    constexpr long long length = 12000;

    LoadedPlugin plain;
    plain.plugin.startProcessing (sampleRate, largestBlock);
    const auto reference = plain.render (slice (songInput(), 0, length), { 512 }, freezeAtStart, Transport::playingFrom (0));

    for (const long long history : { 96LL, 1000LL, 5000LL })
    {
        SCOPED_TRACE (history);
        LoadedPlugin loaded;
        loaded.plugin.startProcessing (sampleRate, largestBlock);
        loaded.render (otherAudio (history), { 512 }, { { 0, "Mix", 0.3 } });
        const auto output = loaded.render (slice (songInput(), 0, length), { 512 }, freezeAtStart, Transport::playingFrom (0));
        expectSameOutputFrom (output, reference, historyReach);
    }
}

// A count-in from before the song's start: JUCE's client reports a position below 0 as 0, block
// after block, which the plug-in takes as no news; the song plays as from 0 once the first block
// after the count-in and what it heard before have passed (a block and two frames at most).
TEST (SongPosition, ACountInFromBeforeTheStartPlaysTheSongAsFromItsStart)
{
    constexpr long long countIn = 1000, block = 256;
    LoadedPlugin plain;
    plain.plugin.startProcessing (sampleRate, largestBlock);
    const auto reference = playSong (plain, { block }, 0, songLength);

    StereoSignal input = slice (songInput(), 0, songLength);

    for (auto& channel : input)
        channel.insert (channel.begin(), countIn, 0.0f);

    auto automation = automationFrom (0, songLength);

    for (auto& point : automation)
        point.sample += countIn;

    LoadedPlugin counted;
    counted.plugin.startProcessing (sampleRate, largestBlock);
    auto output = counted.render (input, { block }, automation, Transport::playingFrom (-countIn));

    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + countIn);

    expectSameOutputFrom (output, reference, block + 2 * 2048);
}

constexpr long long loopStart = 2001, loopLength = 25000;

// A region played over and over: every pass plays the same, once the region has played for as
// long as a history reaches, whether the pass began with playback starting or with the loop.
TEST (SongPosition, EveryPassOfALoopPlaysTheSame)
{
    for (const auto& sizes : { std::vector<int> { 333 }, randomBlockSizes (largestBlock) })
    {
        LoadedPlugin loaded;
        loaded.plugin.startProcessing (sampleRate, largestBlock);
        const auto first = playSong (loaded, sizes, loopStart, loopLength);
        const auto second = playSong (loaded, sizes, loopStart, loopLength);
        const auto third = playSong (loaded, sizes, loopStart, loopLength);
        expectSameOutputFrom (second, first, reachFromAnywhere);
        expectSameOutputFrom (third, first, reachFromAnywhere);
    }
}

// Ardour 7.3 playing a loop through a VST3 in real time: each call's position is that of what the
// plug-in plays, ahead of the transport by the track's output latency, while its input comes from a
// reader ahead by the plug-in's latency as well, which wraps at the loop's end on its own. Ardour
// maps a call's start into the loop but splits a cycle only where the transport wraps, so the
// plug-in hears positions past the loop's end and the jump back comes up to the output latency
// late: where the transport wraps, or at a cycle that starts past the loop's end, mapped back. Both
// parts of a split cycle carry the cycle's continuous time, and each call carries each automated
// parameter's value at its start and its end, the points between at their offsets.
struct ArdourLoop
{
    const char* what;
    long long firstCycleAt; // on the transport, inside the loop
    int cycleSize;
};

constexpr long long outputLatency = 272;

const std::vector<Automation> loopSong {
    { 0, "Mix", 1.0 },
    { 0, "Freeze", 1.0 },
    { loopStart + 13606, "Freeze", 0.0 },
    { loopStart + 22000, "Freeze", 1.0 },
};

double valueAt (const char* title, long long sample)
{
    double value = 0.0;

    for (const auto& point : loopSong)
        if (point.title == std::string (title) && point.sample <= sample)
            value = point.normalisedValue;

    return value;
}

StereoSignal playArdourLoop (LoadedPlugin& loaded, const ArdourLoop& loop, long long length)
{
    const auto intoLoop = [] (long long p) {
        return p < loopStart + loopLength ? p : loopStart + (p - loopStart) % loopLength;
    };

    const auto& input = songInput();
    const long long latency = loaded.plugin.processor->getLatencySamples();
    StereoSignal output;
    vst3host::StereoBlock block (loop.cycleSize);
    vst3host::ParameterChanges changes;
    long long transport = loop.firstCycleAt, played = 0;

    for (long long cycle = 0; played < length; ++cycle)
    {
        for (long long done = 0; done < loop.cycleSize;)
        {
            const auto count = std::min (loop.cycleSize - done, loopStart + loopLength - transport);
            const auto position = intoLoop (transport + outputLatency);

            for (std::size_t ch = 0; ch < 2; ++ch)
                for (long long i = 0; i < count; ++i)
                    block.input (static_cast<int> (ch))[i] = input[ch][static_cast<std::size_t> (
                        intoLoop (loop.firstCycleAt + outputLatency + latency + played + i))];

            changes.clear();

            for (const auto* title : { "Mix", "Freeze" })
            {
                Steinberg::int32 index = 0;
                auto* queue = changes.addParameterData (loaded.plugin.parameterId (title), index);
                queue->addPoint (0, valueAt (title, position), index);

                for (const auto& point : loopSong)
                    if (point.title == std::string (title) && point.sample > position && point.sample < position + count)
                        queue->addPoint (static_cast<Steinberg::int32> (point.sample - position), point.normalisedValue, index);

                queue->addPoint (static_cast<Steinberg::int32> (count), valueAt (title, position + count), index);
            }

            Steinberg::Vst::ProcessContext context {};
            context.state = Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kCycleActive
                            | Steinberg::Vst::ProcessContext::kContTimeValid;
            context.sampleRate = sampleRate;
            context.projectTimeSamples = position;
            context.continousTimeSamples = cycle * loop.cycleSize;
            vst3host::check (block.process (*loaded.plugin.processor, static_cast<Steinberg::int32> (count), &changes, &context),
                             "IAudioProcessor::process");

            for (std::size_t ch = 0; ch < 2; ++ch)
                output[ch].insert (output[ch].end(), block.output (static_cast<int> (ch)), block.output (static_cast<int> (ch)) + count);

            done += count;
            played += count;
            transport = transport + count == loopStart + loopLength ? loopStart : transport + count;
        }
    }

    return output;
}

// When the loop's end falls at the same place in its cycle in every pass (the loop a whole number
// of cycles), Ardour reports the wrap alike in every pass, and every pass after the first plays the
// same, a sound held through the wrap included. (Otherwise the jump comes later in some passes than
// in others, and nothing a VST3 hears says where the loop's end was: see tools/ardour/README.md.)
TEST (SongPosition, EveryPassOfALoopPlaysTheSameWithArdoursPositionsAtItsWrap)
{
    const ArdourLoop loops[] = {
        { "the transport wrapping on a cycle's boundary", loopStart, 1000 },
        { "a cycle split where the transport wraps", loopStart + 100, 1000 },
        { "a cycle starting past the loop's end, mapped back", loopStart + 800, 1000 },
        { "cycles of 125", loopStart + 60, 125 },
    };
    constexpr int passes = 4;

    for (const auto& loop : loops)
    {
        SCOPED_TRACE (loop.what);
        LoadedPlugin loaded;
        loaded.plugin.startProcessing (sampleRate, loop.cycleSize);
        const auto firstPlayed = loop.firstCycleAt + outputLatency;
        const auto output = playArdourLoop (loaded, loop, loopStart + passes * loopLength - firstPlayed);

        for (int pass = 2; pass < passes; ++pass)
        {
            SCOPED_TRACE ("pass " + std::to_string (pass + 1) + " against pass " + std::to_string (pass));
            const auto passStart = loopStart + pass * loopLength - firstPlayed;
            expectSameOutput (slice (output, passStart, loopLength), slice (output, passStart - loopLength, loopLength));
        }
    }
}

// Hosts switch processing off and on, and re-activate, on a buffer-size change, a device change or
// at every stop: at the same rate the song plays on as if nothing had happened, a held sound and
// a glide under way included.
TEST (SongPosition, AReactivationAtTheSameRateChangesNothing)
{
    constexpr long long interruptedAt = 10000;

    LoadedPlugin uninterrupted;
    uninterrupted.plugin.startProcessing (sampleRate, largestBlock);
    const auto reference = playSong (uninterrupted, { 512 }, 0, songLength);

    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "without a position");
        LoadedPlugin loaded;
        loaded.plugin.startProcessing (sampleRate, largestBlock);

        const auto play = [&] (long long from, long long length) {
            if (playing)
                return playSong (loaded, { 512 }, from, length);

            return loaded.render (slice (songInput(), from, length), { 512 }, pointsInside (from, length));
        };

        auto output = play (0, interruptedAt);
        loaded.plugin.processor->setProcessing (false);
        loaded.plugin.processor->setProcessing (true);
        auto part = play (interruptedAt, 3000);
        loaded.plugin.stopProcessing();
        loaded.plugin.startProcessing (sampleRate, 1024);
        auto rest = play (interruptedAt + 3000, songLength - interruptedAt - 3000);

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            output[ch].insert (output[ch].end(), part[ch].begin(), part[ch].end());
            output[ch].insert (output[ch].end(), rest[ch].begin(), rest[ch].end());
        }

        if (playing)
        {
            expectSameOutput (output, reference);
        }
        else
        {
            LoadedPlugin stopped;
            stopped.plugin.startProcessing (sampleRate, largestBlock);
            expectSameOutput (output, stopped.render (songInput(), { 512 }, song));
        }
    }
}

double largestStep (const StereoSignal& signal, std::size_t from, std::size_t to)
{
    double largest = 0.0;

    for (const auto& channel : signal)
        for (auto t = from + 1; t < to; ++t)
            largest = std::max (largest, std::abs (static_cast<double> (channel[t]) - channel[t - 1]));

    return largest;
}

double smallestHopPeak (const StereoSignal& signal, std::size_t from, std::size_t to)
{
    double smallest = 1e9;

    for (auto start = from; start + 256 <= to; start += 256)
    {
        double peak = 0.0;

        for (const auto& channel : signal)
            for (auto t = start; t < start + 256; ++t)
                peak = std::max (peak, std::abs (static_cast<double> (channel[t])));

        smallest = std::min (smallest, peak);
    }

    return smallest;
}

// At another rate the live stream starts afresh, but a held sound goes on at full level, with no
// gap and no click: no step between samples larger than the steady hold's by a quarter, and every
// hop as loud as the same hold's uninterrupted.
TEST (SongPosition, AHeldSoundGoesOnAtAnotherRate)
{
    const std::vector<Automation> hold { { 0, "Mix", 1.0 }, { 0, "Blur", 0.3 }, { 3001, "Freeze", 1.0 } };
    constexpr long long heldFrom = 8000, switchAt = 12000, length = 20000;

    LoadedPlugin uninterrupted;
    uninterrupted.plugin.startProcessing (sampleRate, 512);
    const auto steady = uninterrupted.render (slice (songInput(), 0, length), { 512 }, hold, Transport::playingFrom (0));

    LoadedPlugin loaded;
    loaded.plugin.startProcessing (sampleRate, 512);
    auto output = loaded.render (slice (songInput(), 0, switchAt), { 512 }, hold, Transport::playingFrom (0));
    loaded.plugin.stopProcessing();
    loaded.plugin.startProcessing (44100.0, 512);
    auto after = loaded.render (slice (songInput(), switchAt, length - switchAt), { 512 }, {},
                                { true, switchAt * 44100 / 48000, 44100.0 });

    for (std::size_t ch = 0; ch < 2; ++ch)
        output[ch].insert (output[ch].end(), after[ch].begin(), after[ch].end());

    ASSERT_GT (smallestHopPeak (steady, heldFrom, length), 0.05) << "a sound is held";
    EXPECT_LE (largestStep (output, switchAt - 1, length), 1.25 * largestStep (steady, heldFrom, length));
    EXPECT_GE (smallestHopPeak (output, switchAt, length), 0.9 * smallestHopPeak (steady, switchAt, length))
        << "no gap, at full level";
}
} // namespace
