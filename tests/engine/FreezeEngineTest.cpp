/** The engine as a whole, through its public face: latency, reconstruction, block-size
    independence, the freeze switch's status sequence, reset, the smoothers and crossfade as
    they sound, the held sound and the published levels. */

#include "EngineTestSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace engine_test;

namespace
{
constexpr int frame = frameSize;
constexpr int hop = hopSize;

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

    engine->reset (48000.0, { 0.0f, 0.5f, 0.0f, 0.0f });
    const auto input = noise (10000, 2);
    auto output = input;
    stream (*engine, output, 300, { 0.0f, 0.5f, 0.0f, 0.0f });

    EXPECT_EQ (maxDelayError (output, input), 0.0f);
}

TEST (BlockStreaming, WetLivePathReconstructsTheInputOneFrameLate)
{
    const auto engine = makeEngine();
    const auto input = noise (96000, 3);
    auto output = input;
    stream (*engine, output, 512);

    // Measured at 7.2e-7 on full-scale noise (seeds 1-4, 5 s each), a few ulps of 1.0.
    EXPECT_LE (maxDelayError (output, input), 1e-6f);
}

struct StreamCase
{
    const char* name;
    Params initial;
    Params params;
};

class BlockSizeIndependence : public ::testing::TestWithParam<StreamCase>
{
protected:
    static constexpr std::size_t length = 3 * 4096 + 1234;

    Stereo run (const std::vector<int>& blockSizes) const
    {
        const auto& c = GetParam();
        const auto engine = makeEngine (48000.0, c.initial);
        auto s = noise (length, 4, 0.8f);

        ScopedFlushDenormals ftz;
        std::size_t pos = 0;
        for (std::size_t i = 0; pos < length; ++i)
        {
            const auto n = std::min (static_cast<std::size_t> (blockSizes[i % blockSizes.size()]), length - pos);
            engine->processBlock (s.left.data() + pos, s.right.data() + pos, static_cast<int> (n), c.params);
            pos += n;
        }
        return s;
    }
};

TEST_P (BlockSizeIndependence, OutputIsBitIdenticalForAnyBlocking)
{
    const auto reference = run ({ static_cast<int> (length) });

    std::mt19937 rng (5);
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
    ::testing::Values (StreamCase { "LiveWithBlurAndSmoothing", { 0.2f, 0.0f, 0.0f, 0.0f }, { 0.9f, 0.3f, 0.0f, 0.0f } },
                       StreamCase { "HeldWithBlurAndShift", { 1.0f, 0.6f, 5.0f, 0.0f }, { 0.8f, 0.7f, -4.0f, 1.0f } }),
    [] (const auto& instance) { return std::string (instance.param.name); });

class FreezeSwitch : public ::testing::TestWithParam<std::pair<float, bool>>
{
};

TEST_P (FreezeSwitch, ArmsACaptureFromHalfUp)
{
    const auto [value, on] = GetParam();
    const auto engine = makeEngine();
    // An empty block takes the switch over as any block does.
    engine->processBlock (nullptr, nullptr, 0, { 1.0f, 0.0f, 0.0f, value });
    EXPECT_EQ (engine->status(), on ? EngineStatus::WaitingForFrame : EngineStatus::Ready);
}

INSTANTIATE_TEST_SUITE_P (Values, FreezeSwitch,
                          ::testing::Values (std::pair { 0.0f, false }, std::pair { 0.49999997f, false },
                                             std::pair { 0.5f, true }, std::pair { 1.0f, true }));

/** Streams hop by hop and records the status after each hop. */
std::vector<EngineStatus> statusPerHop (FreezeEngine& engine, int hops, float freeze, float mix = 1.0f)
{
    std::vector<EngineStatus> seen;
    for (int i = 0; i < hops; ++i)
    {
        streamSilence (engine, hop, { mix, 0.0f, 0.0f, freeze }, hop);
        seen.push_back (engine.status());
    }
    return seen;
}

void switchFreeze (FreezeEngine& engine, float freeze)
{
    engine.processBlock (nullptr, nullptr, 0, { 1.0f, 0.0f, 0.0f, freeze });
}

TEST (FreezeStatus, EngagementAndReleaseAt48kHz)
{
    const auto engine = makeEngine (48000.0);

    switchFreeze (*engine, 1.0f);
    EXPECT_EQ (engine->status(), EngineStatus::WaitingForFrame);

    const std::vector<EngineStatus> waiting (8, EngineStatus::WaitingForFrame);
    EXPECT_EQ (statusPerHop (*engine, 8, 1.0f), waiting);

    // The first hop whose analysis and the one before it both saw a full ring captures, at
    // sample 2304, and already counts as held.
    const std::vector<EngineStatus> holding (10, EngineStatus::Holding);
    EXPECT_EQ (statusPerHop (*engine, 10, 1.0f), holding);

    switchFreeze (*engine, 0.0f);
    EXPECT_EQ (engine->status(), EngineStatus::Releasing);

    // Ten hops from fully held back to live.
    std::vector<EngineStatus> release (9, EngineStatus::Releasing);
    release.push_back (EngineStatus::Ready);
    EXPECT_EQ (statusPerHop (*engine, 10, 0.0f), release);
}

TEST (FreezeStatus, SwitchingOffBeforeTheCaptureDisarmsIt)
{
    const auto engine = makeEngine();
    streamSilence (*engine, 1024, { 1.0f, 0.0f, 0.0f, 1.0f });
    EXPECT_EQ (engine->status(), EngineStatus::WaitingForFrame);

    switchFreeze (*engine, 0.0f);
    EXPECT_EQ (engine->status(), EngineStatus::Ready);

    EXPECT_EQ (statusPerHop (*engine, 16, 0.0f), std::vector<EngineStatus> (16, EngineStatus::Ready));
}

TEST (FreezeStatus, ResetWhileHoldingDropsTheHeldSoundAndRearms)
{
    const auto engine = makeEngine();
    const Params freeze { 1.0f, 0.0f, 0.0f, 1.0f };
    auto loud = noise (frame + 5 * hop, 6);
    stream (*engine, loud, 512, freeze);
    ASSERT_EQ (engine->status(), EngineStatus::Holding);

    engine->reset (48000.0, {});
    EXPECT_EQ (engine->status(), EngineStatus::Ready);

    // The switch is still on: the next block arms a new capture that waits for a full
    // ring of fresh samples, and nothing of the old wet signal comes out meanwhile.
    Stereo silence (frame + hop - 1);
    stream (*engine, silence, hop, freeze);
    EXPECT_EQ (engine->status(), EngineStatus::WaitingForFrame);
    for (std::size_t t = 0; t < silence.size(); ++t)
    {
        ASSERT_EQ (silence.left[t], 0.0f) << t;
        ASSERT_EQ (silence.right[t], 0.0f) << t;
    }

    streamSilence (*engine, 1, freeze);
    EXPECT_EQ (engine->status(), EngineStatus::Holding);
}

// What another thread reads of the held sound: nothing until a capture, then the captured frame
// with the phases of the latest hop; nothing once the switch goes off or a reset drops it.
TEST (HeldSnapshot, FollowsTheHoldFromCaptureToRelease)
{
    const auto engine = makeEngine();
    const Params freeze { 1.0f, 0.3f, 5.0f, 1.0f };
    auto sound = std::make_unique<HeldSound>();
    EXPECT_FALSE (engine->readHeld (*sound));

    auto loud = noise (frame + hop - 1, 16);
    stream (*engine, loud, 512, freeze);
    EXPECT_FALSE (engine->readHeld (*sound)) << "armed, waiting for a frame";

    for (int n = 0; n < 3; ++n)
    {
        streamSilence (*engine, n == 0 ? 1 : hop, freeze);
        ASSERT_TRUE (engine->readHeld (*sound));
        const auto& held = engine->heldFrame();
        EXPECT_EQ (std::memcmp (sound->captured, held.captured(), sizeof (sound->captured)), 0);
        EXPECT_EQ (std::memcmp (sound->phaseSteps, held.phaseSteps(), sizeof (sound->phaseSteps)), 0);
        EXPECT_EQ (std::memcmp (sound->powers, held.powers(), sizeof (sound->powers)), 0);
        EXPECT_EQ (std::memcmp (sound->phases, held.phases(), sizeof (sound->phases)), 0) << "after hop " << n;
        EXPECT_TRUE (sound->isPlayable());
    }

    engine->reactivate (48000.0, freeze);
    EXPECT_EQ (engine->status(), EngineStatus::Holding);
    EXPECT_TRUE (engine->readHeld (*sound));

    streamSilence (*engine, 256, { 1.0f, 0.3f, 5.0f, 0.0f });
    EXPECT_EQ (engine->status(), EngineStatus::Releasing);
    EXPECT_FALSE (engine->readHeld (*sound));

    engine->reactivate (48000.0, freeze);
    EXPECT_EQ (engine->status(), EngineStatus::Ready) << "released, there is nothing to keep";
}

// A held sound handed back resumes exactly where its hold was: the engine that took it plays, from
// silence, what the engine it came from plays once the frames from before have left the output.
TEST (HeldSnapshot, ARestoredSoundPlaysOnAsTheHoldItCameFrom)
{
    const Params freeze { 1.0f, 0.4f, -3.0f, 1.0f };
    const auto original = makeEngine (48000.0, freeze);
    auto chord = sine (40 * hop, 37.3, 0.5f);
    stream (*original, chord, 512, freeze);
    auto sound = std::make_unique<HeldSound>();
    ASSERT_TRUE (original->readHeld (*sound));

    const auto restored = makeEngine (48000.0, freeze);
    auto unplayable = std::make_unique<HeldSound> (*sound);
    unplayable->phases[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (restored->restoreHeld (*unplayable));
    EXPECT_EQ (restored->status(), EngineStatus::Ready);
    EXPECT_TRUE (restored->restoreHeld (*sound));
    EXPECT_EQ (restored->status(), EngineStatus::Holding);

    Stereo continued (16 * hop), resumed (16 * hop);
    stream (*original, continued, 512, freeze);
    stream (*restored, resumed, 512, freeze);
    EXPECT_GT (*std::max_element (resumed.left.begin() + frame, resumed.left.end()), 0.05f);

    for (std::size_t t = frame; t < continued.size(); ++t)
    {
        ASSERT_TRUE (sameValue (resumed.left[t], continued.left[t])) << t;
        ASSERT_TRUE (sameValue (resumed.right[t], continued.right[t])) << t;
    }
}

TEST (Construction, PublishesNothingAndLeavesTheMixDryUntilReset)
{
    const auto engine = std::make_unique<FreezeEngine>();
    EXPECT_EQ (engine->status(), EngineStatus::Ready);

    for (int k = 0; k < numBands; ++k)
    {
        EXPECT_EQ (engine->displayLevels().liveLevel (k), 0.0f);
        EXPECT_EQ (engine->displayLevels().heldLevel (k), 0.0f);
    }

    // The smoothers stand still until a reset gives them a rate: asked for fully wet, an
    // engine that was never reset still plays the dry input.
    const auto input = noise (6000, 8);
    auto output = input;
    stream (*engine, output, 512, { 1.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (maxDelayError (output, input), 0.0f);
}

TEST (Reset, ReturnsToTheStateOfAFreshlyResetEngine)
{
    const Params initial { 0.35f, 0.5f, 3.0f, 0.0f };
    const auto fresh = makeEngine (48000.0, initial);
    const auto used = makeEngine (44100.0, { 1.0f, 0.9f, -5.0f, 0.0f });

    auto input = noise (10000, 7);
    stream (*used, input, 512, { 0.8f, 0.4f, 2.0f, 1.0f });
    ASSERT_EQ (used->status(), EngineStatus::Holding);

    used->reset (48000.0, initial);
    EXPECT_EQ (used->status(), EngineStatus::Ready);

    for (int k = 0; k < numBands; ++k)
    {
        EXPECT_EQ (used->displayLevels().liveLevel (k), 0.0f);
        EXPECT_EQ (used->displayLevels().heldLevel (k), 0.0f);
    }

    // Rings, positions, smoothers, crossfade and freeze state all start again: the same
    // input gives the same bits through every state.
    const auto again = noise (12000, 9);
    auto viaUsed = again, viaFresh = again;
    const Params moving { 0.9f, 0.2f, -4.0f, 1.0f };
    stream (*used, viaUsed, 333, moving);
    stream (*fresh, viaFresh, 333, moving);
    EXPECT_TRUE (sameBits (viaUsed.left, viaFresh.left));
    EXPECT_TRUE (sameBits (viaUsed.right, viaFresh.right));
    EXPECT_EQ (used->status(), fresh->status());
}

/** Holds a silent frame and feeds a constant 1.0 with the mix at 0 until the crossfade has
    finished and the output ring has drained: from then on the wet signal is exactly 0 and
    the dry one exactly 1, so an output sample y shows the mix as 1 - y. */
void holdSilenceUnderConstantInput (FreezeEngine& engine)
{
    const Params dryHold { 0.0f, 0.0f, 0.0f, 1.0f };
    streamSilence (engine, frame + hop, dryHold);
    ASSERT_EQ (engine.status(), EngineStatus::Holding);

    Stereo ones (8 * frame);
    std::fill (ones.left.begin(), ones.left.end(), 1.0f);
    std::fill (ones.right.begin(), ones.right.end(), 1.0f);
    stream (engine, ones, 1024, dryHold);
}

/** The mix after each of `count` samples with the mix switched to 1. */
std::vector<float> mixGlide (FreezeEngine& engine, int count)
{
    Stereo ones (static_cast<std::size_t> (count));
    std::fill (ones.left.begin(), ones.left.end(), 1.0f);
    std::fill (ones.right.begin(), ones.right.end(), 1.0f);
    stream (engine, ones, count, { 1.0f, 0.0f, 0.0f, 1.0f });

    std::vector<float> mix;
    for (const float y : ones.left)
        mix.push_back (1.0f - y);
    return mix;
}

struct RateCase
{
    double sampleRate;
    float firstMixStep;
    int hopsForFullCrossfade;
};

class RateDependence : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (RateDependence, MixStepAndCrossfadeLengthFollowTheSampleRate)
{
    const auto c = GetParam();
    const auto engine = makeEngine (c.sampleRate, { 0.0f, 0.0f, 0.0f, 0.0f });
    holdSilenceUnderConstantInput (*engine);

    EXPECT_NEAR (mixGlide (*engine, 1).front(), c.firstMixStep, 1e-7f);

    // The crossfade is full by now; released, it takes as many hops back to live.
    switchFreeze (*engine, 0.0f);
    int hops = 0;
    while (engine->status() != EngineStatus::Ready && hops < 100)
    {
        statusPerHop (*engine, 1, 0.0f);
        ++hops;
    }
    EXPECT_EQ (hops, c.hopsForFullCrossfade);
}

INSTANTIATE_TEST_SUITE_P (Rates, RateDependence,
                          ::testing::Values (RateCase { 44100.0, 0.00125897f, 9 },
                                             RateCase { 48000.0, 0.00115675f, 10 },
                                             RateCase { 96000.0, 0.000578523f, 19 },
                                             // Below 1 Hz acts as 1 Hz: everything jumps.
                                             RateCase { 1.0, 1.0f, 1 },
                                             RateCase { 0.5, 1.0f, 1 },
                                             RateCase { 0.0, 1.0f, 1 },
                                             RateCase { -48000.0, 1.0f, 1 },
                                             RateCase { std::nan (""), 1.0f, 1 }));

TEST (Smoothing, MixGlidesWithAnEighteenMillisecondTimeConstant)
{
    const auto engine = makeEngine (48000.0, { 0.0f, 0.0f, 0.0f, 0.0f });
    holdSilenceUnderConstantInput (*engine);
    EXPECT_NEAR (mixGlide (*engine, 864).back(), 1.0f - std::exp (-1.0f), 1e-3f);
}

TEST (LiveBlur, AmountBelowThresholdLeavesTheLivePathUntouched)
{
    const auto input = noise (8192, 22);

    const auto outputFor = [&input] (float blur) {
        const Params params { 1.0f, blur, 0.0f, 0.0f };
        const auto engine = makeEngine (48000.0, params);
        auto output = input;
        stream (*engine, output, 512, params);
        return output;
    };

    const auto unblurred = outputFor (0.0f);
    EXPECT_TRUE (sameBits (outputFor (0.0000999f).left, unblurred.left));
    EXPECT_FALSE (sameBits (outputFor (0.0001f).left, unblurred.left));
}

TEST (HeldSound, HeldSineKeepsPlayingInPhaseAfterTheInputStops)
{
    constexpr std::size_t length = 24576, inputEnds = 6144, switchAt = 4096;
    auto signal = sine (length, 64.0, 0.5f);
    const auto input = signal;
    std::fill (signal.left.begin() + inputEnds, signal.left.end(), 0.0f);
    std::fill (signal.right.begin() + inputEnds, signal.right.end(), 0.0f);

    const auto engine = makeEngine();
    {
        ScopedFlushDenormals ftz;
        const auto rest = static_cast<int> (length - switchAt);
        engine->processBlock (signal.left.data(), signal.right.data(), static_cast<int> (switchAt), {});
        engine->processBlock (signal.left.data() + switchAt, signal.right.data() + switchAt, rest, { 1.0f, 0.0f, 0.0f, 1.0f });
    }
    ASSERT_EQ (engine->status(), EngineStatus::Holding);

    float worst = 0.0f;
    for (std::size_t t = switchAt + frame; t < length; ++t)
        worst = std::max ({ worst, std::fabs (signal.left[t] - input.left[t - frame]),
                            std::fabs (signal.right[t] - input.right[t - frame]) });
    EXPECT_LT (worst, 1e-4f);
}

/** The band that covers `bin` and no other band's bins below it. */
int firstBandWith (const DisplayLevels& levels, int bin)
{
    for (int k = 0; k < numBands; ++k)
        if (levels.firstBin (k) <= bin && bin < levels.endBin (k))
            return k;
    return -1;
}

TEST (PublishedLevels, StreamedUnitSineReadsFullScale)
{
    struct Case
    {
        float left, right, level;
    };

    constexpr int sineBin = 349;

    for (const auto c : { Case { 1.0f, 1.0f, 1.0f }, Case { 1.0f, 0.0f, 0.964163f } })
    {
        const auto engine = makeEngine();
        auto signal = sine (4096, sineBin);
        for (auto& v : signal.left)
            v *= c.left;
        for (auto& v : signal.right)
            v *= c.right;
        stream (*engine, signal, 512);

        const auto& levels = engine->displayLevels();
        const int band = firstBandWith (levels, sineBin);
        EXPECT_NEAR (levels.liveLevel (band), c.level, 1e-5f) << "left " << c.left << ", right " << c.right;
    }
}

std::vector<float> heldLevels (const FreezeEngine& engine)
{
    std::vector<float> levels;
    for (int k = 0; k < numBands; ++k)
        levels.push_back (engine.displayLevels().heldLevel (k));
    return levels;
}

TEST (PublishedLevels, HeldLevelsFollowOnlyWhatIsHeld)
{
    const auto engine = makeEngine();
    auto first = noise (8192, 52);
    stream (*engine, first, 512);
    EXPECT_EQ (heldLevels (*engine), std::vector<float> (numBands, 0.0f)) << "nothing held yet";

    auto held = noise (4096, 53);
    stream (*engine, held, 512, { 1.0f, 0.0f, 0.0f, 1.0f });
    ASSERT_EQ (engine->status(), EngineStatus::Holding);
    const auto whileHolding = heldLevels (*engine);
    EXPECT_NE (whileHolding, std::vector<float> (numBands, 0.0f));

    while (engine->status() != EngineStatus::Ready)
        streamSilence (*engine, hop);
    const auto released = heldLevels (*engine);

    auto after = noise (8192, 54);
    stream (*engine, after, 512);
    EXPECT_EQ (heldLevels (*engine), released) << "kept once the crossfade is back at 0";

    engine->reset (48000.0, {});
    EXPECT_EQ (heldLevels (*engine), std::vector<float> (numBands, 0.0f));
}

bool allFinite (const float* values, int count)
{
    return std::all_of (values, values + count, [] (float v) { return std::isfinite (v); });
}

bool allFinite (const StereoSpectrum& spectrum)
{
    for (const auto& channel : spectrum)
        for (const auto& bin : channel)
            if (! std::isfinite (bin.real()) || ! std::isfinite (bin.imag()))
                return false;
    return true;
}

/** Live, then freeze on while the bad samples are in the frame, hold with shift and blur, release. */
void streamThroughAFreeze (FreezeEngine& engine, Stereo& s)
{
    ScopedFlushDenormals ftz;
    const struct
    {
        int end;
        Params params;
    } phases[] = { { 8960, { 1.0f, 0.3f, 7.0f, 0.0f } }, { 30000, { 1.0f, 0.6f, -5.0f, 1.0f } }, { 40000, { 0.5f, 0.0f, 0.0f, 0.0f } } };

    int pos = 0;
    for (const auto& phase : phases)
        for (; pos < phase.end; pos += 300)
        {
            const int n = std::min (300, phase.end - pos);
            engine.processBlock (s.left.data() + pos, s.right.data() + pos, n, phase.params);
        }
}

// A sample that is not a finite number is silence, in its own channel only, and one beyond
// 2^20 is held at that bound: the output is that of the admitted input, sample for sample, and
// nothing non-finite stays in the engine.
TEST (InputSamples, OnlyFiniteSamplesOfBoundedSizeGetIn)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float bound = 1048576.0f;

    auto hostile = noise (40000, 5, 0.5f);
    auto admitted = hostile;

    const struct
    {
        bool right;
        std::size_t at;
        float sample, asAdmitted;
    } bad[] = {
        { true, 8800, nan, 0.0f },
        { false, 8850, infinity, 0.0f },
        { true, 8900, 1e30f, bound },
        { false, 20000, -3e38f, -bound },
        { true, 30000, -infinity, 0.0f },
        { false, 30100, -nan, 0.0f },
        { true, 30200, bound, bound },
    };

    for (const auto& b : bad)
    {
        (b.right ? hostile.right : hostile.left)[b.at] = b.sample;
        (b.right ? admitted.right : admitted.left)[b.at] = b.asAdmitted;
    }

    const Params initial { 1.0f, 0.3f, 7.0f, 0.0f };
    const auto engine = makeEngine (48000.0, initial);
    const auto reference = makeEngine (48000.0, initial);
    streamThroughAFreeze (*engine, hostile);
    streamThroughAFreeze (*reference, admitted);

    EXPECT_TRUE (sameBits (hostile.left, admitted.left));
    EXPECT_TRUE (sameBits (hostile.right, admitted.right));
    EXPECT_TRUE (allFinite (hostile.left.data(), int (hostile.size())));
    EXPECT_TRUE (allFinite (hostile.right.data(), int (hostile.size())));

    const auto& held = engine->heldFrame();
    EXPECT_TRUE (allFinite (held.captured()));
    EXPECT_TRUE (allFinite (held.spectrum()));
    EXPECT_TRUE (allFinite (held.phases(), numBins));
    EXPECT_TRUE (allFinite (held.phaseSteps(), numBins));
    EXPECT_TRUE (allFinite (held.powers(), numBins));
    EXPECT_EQ (heldLevels (*engine), heldLevels (*reference));
}
} // namespace
