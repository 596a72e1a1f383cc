/** Streaming: latency, reconstruction, block-size independence, hop scheduling and the
    freeze switch's status sequence. */

#include "EngineTestSupport.h"

#include <algorithm>
#include <limits>

using namespace engine_test;

namespace
{
constexpr int frame = FreezeEngine::frameSize;
constexpr int hop = FreezeEngine::hopSize;

// Gives the largest difference over both channels between the output and the input moved back by
// one frame. The first 2048 output samples have no input behind them and are compared with
// silence.
float maxDelayError (const Stereo& output, const Stereo& input)
{
    float worst = 0.0f;
    for (std::size_t t = 0; t < output.size(); ++t)
    {
        const float l = t >= frame ? input.left[t - frame] : 0.0f;
        const float r = t >= frame ? input.right[t - frame] : 0.0f;
        worst = std::max ({ worst, std::fabs (output.left[t] - l), std::fabs (output.right[t] - r) });
    }
    return worst;
}

TEST (BlockStreaming, DryMixIsTheInputExactlyOneFrameLate)
{
    // Run a dirty engine first so the reset has something to clear.
    const auto engine = makeEngine();
    auto warmUp = noise (9000, 1);
    stream (*engine, warmUp, 512, { 1.0f, 0.5f, 3.0f, 1.0f });

    // The reset starts from the same values that the next stream asks for, so no smoothing is
    // under way and the comparison can be exact from the first sample.
    engine->reset (48000.0, 0.0f, 0.5f, 0.0f);
    const auto input = noise (10000, 2);
    auto output = input;
    // Blocks of 300 divide neither the hop nor the frame, so block ends fall at changing places
    // within a hop.
    stream (*engine, output, 300, { 0.0f, 0.5f, 0.0f, 0.0f });

    EXPECT_EQ (maxDelayError (output, input), 0.0f);
}

TEST (BlockStreaming, WetLivePathReconstructsTheInputOneFrameLate)
{
    const auto engine = makeEngine (48000.0, 0.0f, 0.0f, 1.0f);
    const auto input = noise (96000, 3);
    auto output = input;
    stream (*engine, output, 512);

    // Measured at 7.2e-7 on full-scale noise (seeds 1-4, 5 s each), a few ulps of 1.0.
    EXPECT_LE (maxDelayError (output, input), 1e-6f);
}

// The initial values differ from params, so the smoothers are still moving while the blocks are
// cut; a smoother that depended on block size would show up in the output. The engine takes shift,
// blur, mix at construction, while Params is ordered mix, blur, shift, freeze.
struct StreamCase
{
    const char* name;
    float initialMix, initialBlur, initialShift;
    Params params;
};

class BlockSizeIndependence : public ::testing::TestWithParam<StreamCase>
{
protected:
    // 13522 samples are 52 hops and 210 samples, so the stream ends in the middle of a hop.
    static constexpr std::size_t length = 3 * 4096 + 1234;

    // Processes the same seeded noise in place on a new engine, so that runs differ only in how
    // the signal is cut.
    Stereo run (const std::vector<int>& blockSizes) const
    {
        const auto& c = GetParam();
        const auto engine = makeEngine (48000.0, c.initialShift, c.initialBlur, c.initialMix);
        auto s = noise (length, 4, 0.8f);

        ScopedFlushDenormals ftz;
        std::size_t pos = 0;
        // The sizes repeat from the start when the list runs out, and the last block is cut to
        // what remains. At least one size must be positive, or pos would never reach length.
        for (std::size_t i = 0; pos < length; ++i)
        {
            const auto n = std::min (static_cast<std::size_t> (blockSizes[i % blockSizes.size()]), length - pos);
            engine->processBlock (s.left.data() + pos, s.right.data() + pos, static_cast<int> (n),
                                  c.params.mix, c.params.blur, c.params.shift, c.params.freeze);
            pos += n;
        }
        return s;
    }
};

TEST_P (BlockSizeIndependence, OutputIsBitIdenticalForAnyBlocking)
{
    // The reference takes the whole signal in a single call.
    const auto reference = run ({ static_cast<int> (length) });

    std::mt19937 rng (5);
    // Zero is among the sizes, so empty blocks can also fall in the middle of a stream.
    std::uniform_int_distribution<int> size (0, 700);
    std::vector<int> randomSizes (400);
    for (auto& n : randomSizes)
        n = size (rng);

    const std::vector<std::vector<int>> blockings { { 1 }, { 64 }, { 100 }, { 512 }, { 4096 }, randomSizes };
    for (const auto& blocking : blockings)
    {
        const auto output = run (blocking);
        EXPECT_TRUE (sameBits (output.left, reference.left)) << "first block size " << blocking[0];
        EXPECT_TRUE (sameBits (output.right, reference.right)) << "first block size " << blocking[0];
    }
}

INSTANTIATE_TEST_SUITE_P (
    States, BlockSizeIndependence,
    ::testing::Values (StreamCase { "LiveWithBlurAndSmoothing", 0.2f, 0.0f, 0.0f, { 0.9f, 0.3f, 0.0f, 0.0f } },
                       StreamCase { "HeldWithBlurAndShift", 1.0f, 0.6f, 5.0f, { 0.8f, 0.7f, -4.0f, 1.0f } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (BlockStreaming, BlockRunsOneHopPerCrossedMultipleOf256)
{
    // A very high rate makes the crossfade step small, so heldAmount counts the hops.
    const auto engine = makeEngine (2.56e6, 0.0f, 0.0f, 1.0f);
    // The crossfade lasts fifty milliseconds, which is 128000 samples or 500 hops at this rate.
    // The cases below end at sample 8448, long before heldAmount could reach 1 and stop counting.
    const Params freeze { 1.0f, 0.0f, 0.0f, 1.0f };
    streamSilence (*engine, frame, freeze);
    ASSERT_EQ (engine->status.load(), Holding);
    const float step = engine->heldStep;

    struct Case
    {
        int start, length;
    };

    // The stream position is carried from case to case, since the expected hops depend on absolute
    // positions; each start must be at or after the end of the case before it.
    int position = frame;
    for (const auto c : { Case { 2048, 0 }, Case { 2048, 255 }, Case { 2303, 1 }, Case { 2304, 100 },
                          Case { 2404, 100 }, Case { 2504, 100 }, Case { 2604, 512 }, Case { 3116, 513 },
                          Case { 3700, 4096 }, Case { 8192, 256 } })
    {
        // The gap up to the start is streamed before heldAmount is read, so its hops are not
        // counted. From 7796 to 8192, for example, two hops run here.
        streamSilence (*engine, c.start - position, freeze, 1);
        const float before = engine->heldAmount;
        // The case goes in as one block; the lower limit of 1 keeps the block size from being zero
        // for the empty case.
        streamSilence (*engine, c.length, freeze, std::max (c.length, 1));
        position = c.start + c.length;

        // Integer division counts the multiples of the hop passed so far: 512 samples from 2604
        // give 3116 / 256 - 2604 / 256 = 12 - 10 = 2 hops, and 255 samples from 2048 give none.
        const int expectedHops = (c.start + c.length) / hop - c.start / hop;
        EXPECT_EQ (std::lround ((engine->heldAmount - before) / step), expectedHops)
            << "block of " << c.length << " at " << c.start;
    }
}

TEST (BlockStreaming, PositionAndFillCountFollowTheSamples)
{
    const auto engine = makeEngine();
    int streamed = 0;

    for (const int total : { 0, 1, 2047, 2048, 2049, 5000 })
    {
        // Only the samples missing from the running total are sent, so one engine passes through
        // all the totals. At 5000 the write position has wrapped to 904, while the fill count
        // stays at 2048.
        streamSilence (*engine, total - streamed, {}, 333);
        streamed = total;
        EXPECT_EQ (engine->writePos, total % frame) << total;
        EXPECT_EQ (engine->filled, std::min (total, frame)) << total;
    }
}

TEST (BlockStreaming, EmptyBlockTakesOverParametersAndSwitch)
{
    const auto engine = makeEngine (48000.0, 1.0f, 0.2f, 0.3f);
    // With a length of zero the engine gets null channel pointers and must not read them. The
    // targets and the switch change at once, but mixCurrent stays at 0.3 because smoothing
    // advances with samples.
    engine->processBlock (nullptr, nullptr, 0, 0.9f, 0.8f, -7.0f, 1.0f);

    EXPECT_EQ (engine->mixTarget, 0.9f);
    EXPECT_EQ (engine->blurTarget, 0.8f);
    EXPECT_EQ (engine->shiftTarget, -7.0f);
    EXPECT_EQ (engine->mixCurrent, 0.3f);
    EXPECT_EQ (engine->status.load(), WaitingForFrame);
    EXPECT_EQ (engine->writePos, 0);
}

// Each pair is a switch value and whether it counts as on.
class FreezeSwitch : public ::testing::TestWithParam<std::pair<float, bool>>
{
};

TEST_P (FreezeSwitch, ArmsACaptureFromHalfUp)
{
    const auto [value, on] = GetParam();
    const auto engine = makeEngine();
    engine->processBlock (nullptr, nullptr, 0, 1.0f, 0.0f, 0.0f, value);

    EXPECT_EQ (engine->freezeOn, on);
    EXPECT_EQ (engine->capturePending, on);
    EXPECT_EQ (engine->status.load(), on ? WaitingForFrame : Ready);
}

// 0.49999997f is the largest float below one half, which pins the threshold to exactly 0.5.
INSTANTIATE_TEST_SUITE_P (Values, FreezeSwitch,
                          ::testing::Values (std::pair { 0.0f, false }, std::pair { 0.49999997f, false },
                                             std::pair { 0.5f, true }, std::pair { 1.0f, true }));

/** Streams hop by hop and records the status after each hop. */
std::vector<std::int32_t> statusPerHop (FreezeEngine& engine, int hops, float freeze)
{
    // Each block is one hop long, so a stream that stands at a multiple of the hop runs exactly
    // one hop per entry. Started elsewhere, the status would be read partway through a hop.
    std::vector<std::int32_t> seen;
    for (int i = 0; i < hops; ++i)
    {
        streamSilence (engine, hop, { 1.0f, 0.0f, 0.0f, freeze }, hop);
        seen.push_back (engine.status.load());
    }
    return seen;
}

TEST (FreezeStatus, EngagementAndReleaseAt48kHz)
{
    const auto engine = makeEngine (48000.0);

    engine->processBlock (nullptr, nullptr, 0, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ (engine->status.load(), WaitingForFrame);

    // Seven hops are 1792 samples, still short of the 2048 that a capture needs.
    const std::vector<std::int32_t> waiting (7, WaitingForFrame);
    EXPECT_EQ (statusPerHop (*engine, 7, 1.0f), waiting);
    EXPECT_EQ (engine->heldAmount, 0.0f);

    // The hop at period 2048 captures and already counts as held.
    EXPECT_EQ (statusPerHop (*engine, 1, 1.0f), std::vector<std::int32_t> { Holding });
    EXPECT_FALSE (engine->capturePending);
    EXPECT_GT (engine->heldAmount, 0.0f);

    // With a step of about 0.1067, nine hops reach 0.96 and the tenth would pass 1, so it has to
    // stop at exactly 1.
    statusPerHop (*engine, 8, 1.0f);
    EXPECT_LT (engine->heldAmount, 1.0f) << "after 9 hops";
    EXPECT_EQ (statusPerHop (*engine, 1, 1.0f), std::vector<std::int32_t> { Holding });
    EXPECT_EQ (engine->heldAmount, 1.0f) << "after 10 hops";

    engine->processBlock (nullptr, nullptr, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (engine->status.load(), Releasing);

    // The release mirrors this: nine hops leave about 0.04 of the held sound, and the tenth
    // reaches zero and turns the status to Ready.
    std::vector<std::int32_t> release (9, Releasing);
    release.push_back (Ready);
    EXPECT_EQ (statusPerHop (*engine, 10, 0.0f), release);
    EXPECT_EQ (engine->heldAmount, 0.0f);
}

TEST (FreezeStatus, SwitchingOffBeforeTheCaptureDisarmsIt)
{
    const auto engine = makeEngine();
    streamSilence (*engine, 1024, { 1.0f, 0.0f, 0.0f, 1.0f });
    EXPECT_EQ (engine->status.load(), WaitingForFrame);

    engine->processBlock (nullptr, nullptr, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (engine->status.load(), Ready);
    EXPECT_FALSE (engine->capturePending);

    // Two whole frames are more than enough to trigger a capture, had it stayed armed.
    streamSilence (*engine, 4096);
    EXPECT_EQ (engine->status.load(), Ready);
    EXPECT_EQ (engine->heldAmount, 0.0f);
}

TEST (FreezeStatus, ResetWhileHoldingDropsTheHeldSoundAndRearms)
{
    const auto engine = makeEngine();
    const Params freeze { 1.0f, 0.0f, 0.0f, 1.0f };
    // Five hops beyond the first full frame leave the engine holding noise, so anything that
    // outlived the reset would be heard in the silence that follows.
    auto loud = noise (frame + 5 * hop, 6);
    stream (*engine, loud, 512, freeze);
    ASSERT_EQ (engine->status.load(), Holding);

    engine->reset (48000.0, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ (engine->status.load(), Ready);
    EXPECT_EQ (engine->heldAmount, 0.0f);

    // The switch is still on: the next block arms a new capture that waits for a full
    // ring of fresh samples, and nothing of the old wet signal comes out meanwhile.
    Stereo silence (frame - 1);
    stream (*engine, silence, hop, freeze);
    EXPECT_EQ (engine->status.load(), WaitingForFrame);
    for (std::size_t t = 0; t < silence.size(); ++t)
    {
        ASSERT_EQ (silence.left[t], 0.0f) << t;
        ASSERT_EQ (silence.right[t], 0.0f) << t;
    }

    // This is sample 2048 since the reset; it fills the ring and runs the hop that captures.
    streamSilence (*engine, 1, freeze);
    EXPECT_EQ (engine->status.load(), Holding);
}

TEST (BlockStreaming, MixSmootherHasAnEighteenMillisecondTimeConstant)
{
    const auto engine = makeEngine (48000.0, 0.0f, 0.0f, 0.0f);
    // 864 samples are 18 ms at 48 kHz, one time constant, after which a step from 0 to 1 has
    // covered 1 - 1/e, about 0.632.
    streamSilence (*engine, 864, { 1.0f, 0.0f, 0.0f, 0.0f }, 864);
    EXPECT_NEAR (engine->mixCurrent, 1.0f - std::exp (-1.0f), 1e-3f);
}
} // namespace

namespace
{
bool finiteSpectrum (const FreezeEngine::StereoSpectrum& spectrum)
{
    for (const auto& channel : spectrum)
        for (const auto& bin : channel)
            if (! std::isfinite (bin.real()) || ! std::isfinite (bin.imag()))
                return false;
    return true;
}

// Taking the array by reference lets N be deduced, so the whole buffer is checked and a plain
// pointer does not compile.
template <typename T, std::size_t N>
bool finiteValues (const T (&values)[N])
{
    return std::all_of (std::begin (values), std::end (values), [] (const auto& v) { return std::isfinite (v); });
}

/** Live, then freeze on while the bad samples are in the frame, hold with shift and blur, release. */
void streamThroughAFreeze (FreezeEngine& engine, Stereo& s)
{
    ScopedFlushDenormals ftz;
    const struct
    {
        // An absolute sample position, not a length; the phase stops just before it.
        int end;
        Params params;
    } phases[] = { { 8960, { 1.0f, 0.3f, 7.0f, 0.0f } }, { 30000, { 1.0f, 0.6f, -5.0f, 1.0f } }, { 40000, { 0.5f, 0.0f, 0.0f, 0.0f } } };

    // The position runs on through all phases. A block is shortened at the end of its phase, as
    // with the 260 samples from 8700 to 8960, so the parameters change exactly there.
    int pos = 0;
    for (const auto& phase : phases)
        for (; pos < phase.end; pos += 300)
        {
            const int n = std::min (300, phase.end - pos);
            engine.processBlock (s.left.data() + pos, s.right.data() + pos, n, phase.params.mix, phase.params.blur,
                                 phase.params.shift, phase.params.freeze);
        }
}
} // namespace

// A sample that is not a finite number is silence, in its own channel only, and one beyond
// 2^20 is held at that bound: the output is that of the admitted input, sample for sample, and
// nothing non-finite stays in the engine.
TEST (BlockStreaming, TakesInOnlyFiniteSamplesOfBoundedSize)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float bound = 1048576.0f;

    auto hostile = noise (40000, 5, 0.5f);
    // Copied before any sample is replaced, so the two signals differ only where the table says.
    auto admitted = hostile;

    // The positions spread the bad samples over the stream: those from 8800 to 8900 are still in
    // the frame when freezing starts at 8960, 20000 falls in the hold, and the rest come during
    // the release. The last entry sits on the bound itself and must pass unchanged.
    const struct
    {
        bool right;
        std::size_t at;
        float sample, asAdmitted;
    } bad[] = {
        { true, 8800, nan, 0.0f },         { false, 8850, infinity, 0.0f }, { true, 8900, 1e30f, bound },
        { false, 20000, -3e38f, -bound },  { true, 30000, -infinity, 0.0f }, { false, 30100, -nan, 0.0f },
        { true, 30200, bound, bound },
    };

    for (const auto& b : bad)
    {
        (b.right ? hostile.right : hostile.left)[b.at] = b.sample;
        (b.right ? admitted.right : admitted.left)[b.at] = b.asAdmitted;
    }

    // Both engines start alike and go through the same phases, so a difference in their output can
    // only come from how the bad samples were taken in.
    const auto engine = makeEngine (48000.0, 7.0f, 0.3f, 1.0f);
    const auto reference = makeEngine (48000.0, 7.0f, 0.3f, 1.0f);
    streamThroughAFreeze (*engine, hostile);
    streamThroughAFreeze (*reference, admitted);

    // Streaming works in place, so these buffers now hold the outputs. Comparing both channels
    // also shows a bad sample leaking into the other one.
    EXPECT_TRUE (sameBits (hostile.left, admitted.left));
    EXPECT_TRUE (sameBits (hostile.right, admitted.right));
    EXPECT_TRUE (std::all_of (hostile.left.begin(), hostile.left.end(), [] (float s) { return std::isfinite (s); }));
    EXPECT_TRUE (std::all_of (hostile.right.begin(), hostile.right.end(), [] (float s) { return std::isfinite (s); }));

    // After the release a bad value could remain in the captured or held data without being heard,
    // so the buffers are examined directly.
    EXPECT_TRUE (finiteSpectrum (engine->liveSpectrum));
    EXPECT_TRUE (finiteSpectrum (engine->capturedSpectrum));
    EXPECT_TRUE (finiteSpectrum (engine->heldSpectrum));
    EXPECT_TRUE (finiteValues (engine->capturePower));
    EXPECT_TRUE (finiteValues (engine->heldPhaseStep));
    EXPECT_TRUE (finiteValues (engine->inputRing[0]) && finiteValues (engine->inputRing[1]));
    EXPECT_TRUE (finiteValues (engine->outputRing[0]) && finiteValues (engine->outputRing[1]));
}
