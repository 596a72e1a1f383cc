/** Freeze capture: measured phase steps, jitter in noise-like regions, and the hash. */

#include "EngineTestSupport.h"

using namespace engine_test;

namespace
{
// Checks what a freeze capture stores for each bin: the spectrum, its power, a starting phase and
// a phase step per hop. Most tests go through captureAfter, which streams a signal and switches
// freeze on for the last hop, so the live spectrum can still be compared with the captured one.
// The flat-spectrum test instead fills the spectra by hand and calls captureFrame directly. Steps
// are total advances in radians, not wrapped to one turn: a bin's centre frequency advances by pi
// / 4 per hop.
constexpr int bins = FreezeEngine::numBins;
// The step of the highest bin, at the Nyquist frequency: 1024 * pi / 4.
constexpr float maxStep = 804.24774f;

TEST (JitterHash, Lowbias32TopBitsMappedToMinusOneToOne)
{
    // The hash is divided by 2^31 and lowered by 1: 0xa2593214 gives 1.268347 - 1 = 0.268347.
    const std::pair<std::uint32_t, float> cases[] = {
        { 241u, 0.26834702f },  // lowbias32 0xa2593214
        { 9931u, 0.9580679f },  // lowbias32 0xfaa1f881
        { 0u, -1.0f },          // lowbias32 maps 0 to 0
    };
    for (const auto& [seed, expected] : cases)
        EXPECT_TRUE (withinUlps (FreezeEngine::jitterHash (seed), expected, 1)) << "seed " << seed;

    double sum = 0.0;
    for (std::uint32_t seed = 1; seed <= 65536; ++seed)
    {
        const float value = FreezeEngine::jitterHash (seed);
        ASSERT_GE (value, -1.0f) << seed;
        // The upper bound is strict: a hash close to 2^32 must not round up to 1.
        ASSERT_LT (value, 1.0f) << seed;
        sum += value;
    }
    // The mean of 65536 uniform values in this range has a standard deviation of about 0.0023, so
    // 0.01 leaves ample room.
    EXPECT_NEAR (sum / 65536.0, 0.0, 0.01);
}

/** Captures after streaming `signal` with freeze off, then one hop with it on. */
std::unique_ptr<FreezeEngine> captureAfter (Stereo signal)
{
    auto engine = makeEngine();
    // The signal must be at least one hop long, or this unsigned difference wraps around.
    const auto preroll = signal.size() - FreezeEngine::hopSize;
    {
        ScopedFlushDenormals ftz;
        engine->processBlock (signal.left.data(), signal.right.data(), static_cast<int> (preroll), 1.0f, 0.0f, 0.0f, 0.0f);
        engine->processBlock (signal.left.data() + preroll, signal.right.data() + preroll,
                              FreezeEngine::hopSize, 1.0f, 0.0f, 0.0f, 1.0f);
    }
    // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ (engine->status.load(), Holding);
    return engine;
}

TEST (FreezeCapture, SilenceStepsEachBinByItsCentreFrequency)
{
    const auto engine = captureAfter (Stereo (4096));

    const std::pair<int, float> printed[] = { { 1, 0.78539819f }, { 4, 3.1415927f }, { 1024, maxStep } };
    for (const auto& [k, step] : printed)
        EXPECT_TRUE (withinUlps (engine->heldPhaseStep[k], step, 2)) << "bin " << k;

    for (int k = 0; k < bins; ++k)
    {
        EXPECT_EQ (engine->heldPhase[k], 0.0f) << "bin " << k;
        // The tolerance grows with the bin as float spacing does, and at bin 0 it is zero, so that
        // step must be exactly 0.
        EXPECT_NEAR (engine->heldPhaseStep[k], k * pi / 4.0, 1e-6 * k) << "bin " << k;
    }
}

TEST (FreezeCapture, KeepsTheLiveFrameAndItsStereoPower)
{
    auto signal = noise (4096, 31);
    const auto engine = captureAfter (signal);

    for (int k = 0; k < bins; ++k)
    {
        ASSERT_EQ (engine->capturedSpectrum[0][k], engine->liveSpectrum[0][k]) << k;
        ASSERT_EQ (engine->capturedSpectrum[1][k], engine->liveSpectrum[1][k]) << k;
        // The channels' powers are added, not the power of their sum, so channels in opposite
        // phase do not cancel.
        ASSERT_EQ (engine->capturePower[k], std::norm (engine->liveSpectrum[1][k]) + std::norm (engine->liveSpectrum[0][k])) << k;
    }
}

struct SineCase
{
    double frequencyInBins;
    int bin;
    // Radians per hop: a sine at bin 100.25 advances by 100.25 * pi / 4 = 78.736.
    double expectedStep;
    double tolerance;
};

class CapturedSine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (CapturedSine, PeakBinsGetTheMeasuredAdvanceWithoutJitter)
{
    const auto c = GetParam();
    const auto engine = captureAfter (sine (4096 + FreezeEngine::hopSize, c.frequencyInBins));

    // Every bin of the main lobe measures the sine's own advance.
    for (int k = c.bin - 1; k <= c.bin + 1; ++k)
    {
        // Zero here means that no jitter was added to the bins around a peak.
        EXPECT_EQ (engine->heldPhase[k], 0.0f) << "bin " << k;
        EXPECT_NEAR (engine->heldPhaseStep[k], c.expectedStep, c.tolerance) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Sines, CapturedSine,
    ::testing::Values (SineCase { 100.0, 100, 100 * pi / 4, 2e-5 },             // on the bin centre
                       SineCase { 100.25, 100, 100 * pi / 4 + pi / 16, 1e-4 }, // a quarter bin above
                       SineCase { 1000.0, 1000, 1000 * pi / 4, 2e-4 }));

TEST (FreezeCapture, FlatNeighbourhoodsGetFullJitter)
{
    // Equal powers everywhere and no phase change since the previous hop: q is 1 in
    // every bin and the measured deviation at bin 0 is 0.
    const auto engine = std::make_unique<FreezeEngine>();
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < bins; ++k)
            engine->liveSpectrum[ch][k] = engine->previousSpectrum[ch][k] = { 1.0f, 0.0f };

    engine->captureFrame();

    // This is pi * 0.26834702, the hash value of seed 241 scaled to half a turn.
    EXPECT_TRUE (withinUlps (engine->heldPhase[0], 0.84303707f));
    // The centre step and the deviation are both 0 at bin 0, so only jitter remains: 0.11 *
    // 0.9580679, the hash value of seed 9931.
    EXPECT_TRUE (withinUlps (engine->heldPhaseStep[0], 0.10538746f));

    float lowest = 0.0f, highest = 0.0f;
    for (int k = 0; k < bins; ++k)
    {
        lowest = std::min (lowest, engine->heldPhase[k]);
        highest = std::max (highest, engine->heldPhase[k]);
    }
    // Full jitter spans -pi to pi, so over all bins the extremes should come close to both ends.
    EXPECT_LT (lowest, -3.0f);
    EXPECT_GT (highest, 3.0f);
}

TEST (FreezeCapture, StepsStayBetweenZeroAndNyquist)
{
    for (const std::uint32_t seed : { 32u, 33u, 34u })
    {
        const auto engine = captureAfter (noise (4096, seed));
        for (int k = 0; k < bins; ++k)
        {
            // Measured deviation and jitter could push the lowest bins below 0 and the highest
            // past Nyquist; steps must stay within both limits.
            EXPECT_GE (engine->heldPhaseStep[k], 0.0f) << "bin " << k;
            EXPECT_LE (engine->heldPhaseStep[k], maxStep) << "bin " << k;
            // The deviation from the centre step is at most half a turn, and jitter adds up to
            // 0.11.
            EXPECT_NEAR (engine->heldPhaseStep[k], k * pi / 4.0, pi + 0.11) << "bin " << k;
        }
    }
}
} // namespace
