/** Held resynthesis: transposition reads, gain, phase advance and stereo image. */

#include "EngineTestSupport.h"

using namespace engine_test;

namespace
{
using Complex = std::complex<float>;
constexpr int bins = FreezeEngine::numBins;
// Last bin index. Tests expect silence in held bins 0 and nyquist, so loops over the sounding bins
// run from 1 to nyquist - 1.
constexpr int nyquist = bins - 1;

/** An engine holding a random captured frame with random phases and steps. */
std::unique_ptr<FreezeEngine> engineWithCapture (std::uint32_t seed)
{
    auto engine = std::make_unique<FreezeEngine>();
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    for (auto& channel : engine->capturedSpectrum)
        for (auto& v : channel)
            v = { 50.0f * unit (rng), 50.0f * unit (rng) };
    for (int k = 0; k < bins; ++k)
    {
        // Phases fall within plus or minus pi and steps between 0 and 804 radians per hop. The
        // fixed seed makes a failing bin reproducible from run to run.
        engine->heldPhase[k] = 3.1415927f * unit (rng);
        engine->heldPhaseStep[k] = 402.0f * (unit (rng) + 1.0f);
    }
    return engine;
}

// A target bin and the fractional source bin it should read: 1.5 means halfway between source bins
// 1 and 2.
struct Read
{
    int target;
    double sourcePosition;
};

struct TranspositionCase
{
    const char* name;
    float ratio;
    // One over the square root of the ratio, for example 0.7071 at ratio 2.
    float gain;
    std::vector<Read> reads;
    // First target whose source position reaches nyquist. At ratio 0.5, bin 512 would read
    // position 1024, so silence starts there.
    int firstSilentBin;
};

class Transposition : public ::testing::TestWithParam<TranspositionCase>
{
};

TEST_P (Transposition, TargetBinsReadTheScaledSourcePosition)
{
    const auto& c = GetParam();
    const auto engine = engineWithCapture (41);
    // Passing false advances the phases before use. The expected values come from heldSource after
    // this call, so the random phases need no separate model here.
    engine->resynthesiseHeld (c.ratio, false);

    // heldSource is left holding channel 1's rotated bins.
    const auto* source = engine->heldSource;
    const auto* target = engine->heldSpectrum[1];

    for (const auto& read : c.reads)
    {
        // Linear interpolation between the two neighbouring source bins. Positions must stay below
        // nyquist, or source[i + 1] would run past the last bin.
        const auto i = static_cast<int> (read.sourcePosition);
        const auto f = static_cast<float> (read.sourcePosition - i);
        const Complex expected = (source[i] + (source[i + 1] - source[i]) * f) * c.gain;
        EXPECT_LT (std::abs (target[read.target] - expected), 1e-5f) << "target bin " << read.target;
    }

    for (int k = c.firstSilentBin; k < bins; ++k)
        EXPECT_EQ (target[k], Complex {}) << "target bin " << k;
    EXPECT_EQ (target[0], Complex {});
}

// At 0.99, target 1013 reads about 1023.23, between the last sounding bin and the zero at nyquist,
// while 1014 would read about 1024.24 and is silent.
INSTANTIATE_TEST_SUITE_P (
    Ratios, Transposition,
    ::testing::Values (TranspositionCase { "Unison", 1.0f, 1.0f, { { 1, 1 }, { 500, 500 }, { 1023, 1023 } }, nyquist },
                       TranspositionCase { "OctaveUp", 2.0f, 0.70710677f,
                                           { { 1, 0.5 }, { 2, 1 }, { 3, 1.5 }, { 600, 300 }, { 1022, 511 }, { 1023, 511.5 } },
                                           nyquist },
                       TranspositionCase { "OctaveDown", 0.5f, 1.4142135f,
                                           { { 1, 2 }, { 255, 510 }, { 511, 1022 } }, 512 },
                       TranspositionCase { "SlightlyFlat", 0.99f, 1.0f / std::sqrt (0.99f),
                                           { { 1013, 1013.0f / 0.99f }, { 400, 400.0f / 0.99f } }, 1014 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (HeldResynthesis, UnisonPassesTheRotatedSourceThroughExactly)
{
    const auto engine = engineWithCapture (42);
    engine->resynthesiseHeld (1.0f, false);

    // At ratio 1 each position is a whole bin and the gain is 1, so interpolation must add no
    // rounding and exact equality is required.
    for (int k = 1; k < nyquist; ++k)
        ASSERT_EQ (engine->heldSpectrum[1][k], engine->heldSource[k]) << "bin " << k;
}

TEST (HeldResynthesis, CaptureHopWithZeroPhasesPlaysTheCapturedFrame)
{
    const auto engine = engineWithCapture (43);
    // Zero phases make the rotation a multiplication by one. The phase steps stay random, so an
    // unwanted advance would show up both in the spectrum and in heldPhase.
    std::fill (std::begin (engine->heldPhase), std::end (engine->heldPhase), 0.0f);
    engine->resynthesiseHeld (1.0f, true);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (engine->heldSpectrum[ch][0], Complex {});
        EXPECT_EQ (engine->heldSpectrum[ch][nyquist], Complex {});
        for (int k = 1; k < nyquist; ++k)
            ASSERT_EQ (engine->heldSpectrum[ch][k], engine->capturedSpectrum[ch][k]) << "channel " << ch << ", bin " << k;
    }
    EXPECT_EQ (engine->heldPhase[7], 0.0f) << "the capture hop does not advance phases";
}

TEST (HeldResynthesis, BlurAndRotationKeepTheStereoPhaseDifference)
{
    const auto engine = engineWithCapture (44);
    engine->blurCurrent = 1.0f;
    engine->resynthesiseHeld (1.0f, false);

    for (int k = 1; k < nyquist; ++k)
    {
        // The angle of right times conjugate left is the phase between the channels. A rotation
        // common to both cancels out, and blur may change magnitudes only.
        const auto held = engine->heldSpectrum[1][k] * std::conj (engine->heldSpectrum[0][k]);
        const auto captured = engine->capturedSpectrum[1][k] * std::conj (engine->capturedSpectrum[0][k]);
        // The remainder folds whole turns away: angles of 3.1 and -3.1 differ by 6.2, but really
        // lie only about 0.08 apart.
        EXPECT_NEAR (std::remainder (std::arg (held) - std::arg (captured), 2.0f * 3.1415927f), 0.0f, 1e-4f) << "bin " << k;
    }
}

TEST (HeldResynthesis, PhasesStayWrappedOverManyHops)
{
    const auto engine = engineWithCapture (45);
    // Ratios jump between 0.5 and 2 from hop to hop. One hop can add about 1608 radians, so a
    // missing wrap would soon break the bound.
    for (int hop = 0; hop < 1000; ++hop)
        engine->resynthesiseHeld (hop % 3 == 0 ? 2.0f : 0.5f + static_cast<float> (hop % 7) * 0.2f, false);

    for (int k = 0; k < bins; ++k)
        ASSERT_LE (std::fabs (engine->heldPhase[k]), 3.1415927f) << "bin " << k;
}

/** Captures a sine on bin 100 with freeze switched on at `switchAt`, holding afterwards. */
std::unique_ptr<FreezeEngine> holdSine (float shift, Stereo& signal, std::size_t switchAt)
{
    auto engine = makeEngine (48000.0, shift, 0.0f, 1.0f);
    ScopedFlushDenormals ftz;
    const auto rest = static_cast<int> (signal.size() - switchAt);
    // The buffers are processed in place, so the signal passed in becomes the output. Freeze goes
    // from 0 to 1 exactly between the two calls.
    engine->processBlock (signal.left.data(), signal.right.data(), static_cast<int> (switchAt), 1.0f, 0.0f, shift, 0.0f);
    engine->processBlock (signal.left.data() + switchAt, signal.right.data() + switchAt, rest, 1.0f, 0.0f, shift, 1.0f);
    return engine;
}

TEST (HeldResynthesis, HeldSineKeepsPlayingInPhaseAfterTheInputStops)
{
    constexpr std::size_t length = 24576, inputEnds = 6144;
    auto signal = sine (length, 64.0, 0.5f);
    // Copied before the tail is cleared, so it still holds the sine that the output is expected to
    // continue.
    const auto input = signal;
    std::fill (signal.left.begin() + inputEnds, signal.left.end(), 0.0f);
    std::fill (signal.right.begin() + inputEnds, signal.right.end(), 0.0f);

    const auto engine = holdSine (0.0f, signal, 4096);
    ASSERT_EQ (engine->status.load(), Holding);

    float worst = 0.0f;
    // Output lags input by 2048 samples. From t = 8192 on, the reference samples are ones the
    // engine received as zeros, so only the held sound can match them.
    for (std::size_t t = 4096 + 2048; t < length; ++t)
        worst = std::max ({ worst, std::fabs (signal.left[t] - input.left[t - 2048]),
                            std::fabs (signal.right[t] - input.right[t - 2048]) });
    EXPECT_LT (worst, 1e-4f);
}

class HeldShift : public ::testing::TestWithParam<std::pair<float, int>>
{
};

TEST_P (HeldShift, MovesTheHeldPeak)
{
    const auto [shift, peakBin] = GetParam();
    auto signal = sine (4096 + 2048, 100.0);
    const auto engine = holdSine (shift, signal, 4096);

    // The strict comparison keeps the lowest bin when magnitudes tie.
    int loudest = 0;
    for (int k = 0; k < bins; ++k)
        if (std::abs (engine->heldSpectrum[0][k]) > std::abs (engine->heldSpectrum[0][loudest]))
            loudest = k;
    EXPECT_EQ (loudest, peakBin);
}

// Pairs of semitones and expected peak for a sine on bin 100. Seven semitones is a ratio of about
// 1.498, which puts the peak nearest bin 150.
INSTANTIATE_TEST_SUITE_P (Shifts, HeldShift,
                          ::testing::Values (std::pair { 0.0f, 100 }, std::pair { 12.0f, 200 },
                                             std::pair { -12.0f, 50 }, std::pair { 7.0f, 150 }));
} // namespace
