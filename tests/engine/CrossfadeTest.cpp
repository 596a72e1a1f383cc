/** The crossfade between live and held: its step for a sample rate, its bounds and its
    smoothstep weight. */

#include "EngineTestSupport.h"

#include "engine/Crossfade.h"

using namespace engine_test;

namespace
{
/** Hops from live only to held only. */
int hopsToHeld (Crossfade& crossfade)
{
    // The limit ends the loop if the held amount never reaches 1; the count returned then fails
    // the caller's comparison.
    int hops = 0;
    while (crossfade.heldAmount() < 1.0f && hops < 100000)
    {
        crossfade.advance (true);
        ++hops;
    }
    return hops;
}

struct StepCase
{
    // The hop count is 1 / step rounded up: at 44100 Hz, 1 / 0.1161 is 8.6, so the ninth hop
    // completes the crossfade.
    float sampleRate, step;
    int hopsForFullCrossfade;
};

class CrossfadeStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (CrossfadeStep, TakesFiftyMillisecondsOfHops)
{
    const auto c = GetParam();
    Crossfade crossfade;
    crossfade.prepare (c.sampleRate);

    // The tolerance is relative because the steps range from about 0.05 to 5120.
    EXPECT_NEAR (crossfade.stepPerHop(), c.step, 1e-5f * c.step);
    EXPECT_EQ (crossfade.heldAmount(), 0.0f);
    EXPECT_EQ (hopsToHeld (crossfade), c.hopsForFullCrossfade);
}

// At 1 Hz a single step is 5120, so the first hop must be held at 1.
INSTANTIATE_TEST_SUITE_P (Rates, CrossfadeStep,
                          ::testing::Values (StepCase { 44100.0f, 0.116100f, 9 }, StepCase { 48000.0f, 0.106667f, 10 },
                                             StepCase { 96000.0f, 0.0533333f, 19 }, StepCase { 1.0f, 5120.0f, 1 }));

TEST (Crossfade, StaysWithinLiveAndHeldAndStartsAtTheInitialStep)
{
    // Left unprepared on purpose, to check the step it has before a sample rate is known.
    Crossfade crossfade;
    EXPECT_EQ (crossfade.stepPerHop(), 0.1f);
    EXPECT_EQ (crossfade.heldAmount(), 0.0f);

    crossfade.advance (false);
    EXPECT_EQ (crossfade.heldAmount(), 0.0f);

    EXPECT_EQ (hopsToHeld (crossfade), 10);
    // A further advance at either end must change nothing.
    crossfade.advance (true);
    EXPECT_EQ (crossfade.heldAmount(), 1.0f);

    crossfade.advance (false);
    EXPECT_NEAR (crossfade.heldAmount(), 0.9f, 1e-6f);

    crossfade.prepare (48000.0f);
    EXPECT_EQ (crossfade.heldAmount(), 0.0f) << "a new rate returns to live only";
}

TEST (Crossfade, WeightsTheHeldSpectrumByASmoothstep)
{
    Crossfade crossfade;
    crossfade.prepare (51200.0f); // a step of exactly 0.1

    // The weight before the first hop is stored too, so weights[i] belongs to a held amount of i /
    // 10.
    std::vector<float> weights { crossfade.heldWeight() };
    for (int hop = 0; hop < 10; ++hop)
    {
        crossfade.advance (true);
        weights.push_back (crossfade.heldWeight());
    }

    EXPECT_EQ (weights.front(), 0.0f);
    EXPECT_EQ (weights.back(), 1.0f);
    // A smoothstep is a * a * (3 - 2a): 0.1 gives 0.01 * 2.8 = 0.028, and 0.9 gives 0.81 * 1.2 =
    // 0.972.
    EXPECT_NEAR (weights[5], 0.5f, 1e-6f);
    EXPECT_NEAR (weights[1], 0.028f, 1e-6f) << "slow to leave live";
    EXPECT_NEAR (weights[9], 0.972f, 1e-5f) << "slow to arrive at held";
}
} // namespace
