/** The one-pole smoother: its coefficient for a time constant, and its glide. */

#include "EngineTestSupport.h"

#include "engine/OnePoleSmoother.h"

using namespace engine_test;

namespace
{
struct CoefficientCase
{
    float samplesPerStep, sampleRate, timeConstant, coefficient;
};

class SmootherCoefficient : public ::testing::TestWithParam<CoefficientCase>
{
};

TEST_P (SmootherCoefficient, IsOneMinusTheDecayPerStep)
{
    const auto c = GetParam();
    EXPECT_NEAR (OnePoleSmoother::coefficientFor (c.samplesPerStep, c.sampleRate, c.timeConstant), c.coefficient,
                 1e-5f * c.coefficient);
}

// Per sample with 18 ms and per hop of 256 samples with 45 ms, at the common rates; at 1 Hz
// both cover the whole distance in one step.
INSTANTIATE_TEST_SUITE_P (
    EngineTimeConstants, SmootherCoefficient,
    ::testing::Values (CoefficientCase { 1.0f, 44100.0f, 0.018f, 0.00125897f },
                       CoefficientCase { 1.0f, 48000.0f, 0.018f, 0.00115675f },
                       CoefficientCase { 1.0f, 96000.0f, 0.018f, 0.000578523f },
                       CoefficientCase { 256.0f, 44100.0f, 0.045f, 0.121026f },
                       CoefficientCase { 256.0f, 48000.0f, 0.045f, 0.111765f },
                       CoefficientCase { 256.0f, 96000.0f, 0.045f, 0.0575376f },
                       CoefficientCase { 1.0f, 1.0f, 0.018f, 1.0f },
                       CoefficientCase { 256.0f, 1.0f, 0.045f, 1.0f }));

TEST (OnePoleSmoother, JumpsWithoutGlideAndStandsStillWithoutCoefficient)
{
    OnePoleSmoother smoother;
    EXPECT_EQ (smoother.value(), 0.0f);

    smoother.setTarget (5.0f);
    EXPECT_EQ (smoother.next(), 0.0f) << "a coefficient of 0 never moves";

    smoother.setCoefficient (0.5f);
    smoother.jumpTo (-3.0f);
    EXPECT_EQ (smoother.value(), -3.0f);
    EXPECT_EQ (smoother.next(), -3.0f) << "the target jumped along";

    smoother.setTarget (1.0f);
    EXPECT_EQ (smoother.next(), -1.0f);
    EXPECT_EQ (smoother.next(), 0.0f);
}

// Where a step would round back to the value it started from, the glide takes its target:
// mix to fully wet and fully dry, shift and blur across their ranges, at the engine's
// coefficients for 44.1 and 96 kHz.
TEST (OnePoleSmoother, EveryGlideLandsExactlyOnItsTarget)
{
    // clang-format off
    const struct
    {
        float start, target, coefficient;
    } glides[] = { { 0.35f, 1.0f, 0.00125897f },  { 0.35f, 0.0f, 0.000578523f }, { 0.999f, 1.0f, 0.00125897f },
                   { 0.0f, 7.0f, 0.121026f },      { 12.0f, -12.0f, 0.0575376f },  { -0.33f, 0.01f, 0.121026f },
                   { 0.24f, 1.0f, 0.0575376f },    { 1.0f, 0.001f, 0.121026f } };
    // clang-format on

    for (const auto& g : glides)
    {
        OnePoleSmoother smoother;
        smoother.setCoefficient (g.coefficient);
        smoother.jumpTo (g.start);
        smoother.setTarget (g.target);

        // A glide to zero lands last, once its value has shrunk below the smallest float.
        const int steps = static_cast<int> (110.0f / g.coefficient);
        float previous = g.start;

        for (int i = 0; i < steps; ++i)
        {
            const float value = smoother.next();
            ASSERT_TRUE (g.start < g.target ? value >= previous && value <= g.target
                                            : value <= previous && value >= g.target)
                << "the glide moves toward its target without passing it";
            previous = value;
        }

        EXPECT_EQ (smoother.value(), g.target) << g.start << " to " << g.target;
        EXPECT_EQ (smoother.next(), g.target) << "and stays there";
    }
}

// A run of values is the same as that many steps: through glides that land on their target
// from a few ulps short, one that lands on it at once, a signed zero and a coefficient of 0.
TEST (OnePoleSmoother, FillGivesTheValuesOfSuccessiveSteps)
{
    // clang-format off
    const struct
    {
        float start, target, coefficient;
    } glides[] = { { 0.2f, 0.9f, 0.3f },  { 0.35f, 1.0f, 0.00115675f }, { 0.3f, -0.6f, 1.0f },
                   { -0.0f, 0.0f, 0.5f }, { 0.4f, 0.7f, 0.0f } };
    // clang-format on

    for (const auto& g : glides)
    {
        OnePoleSmoother stepped, filled;
        for (auto* s : { &stepped, &filled })
        {
            s->setCoefficient (g.coefficient);
            s->jumpTo (g.start);
            s->setTarget (g.target);
        }

        // 16384 samples in runs of various lengths, long enough for every glide to settle.
        for (int done = 0, run = 1; done < 16384; done += run, run = std::min (2 * run + 1, hopSize))
        {
            std::vector<float> values (static_cast<std::size_t> (run));
            filled.fill (values.data(), run);

            for (const float v : values)
                ASSERT_TRUE (sameValue (v, stepped.next())) << g.start << " to " << g.target << " by " << g.coefficient;

            ASSERT_TRUE (sameValue (filled.value(), stepped.value()));
        }
    }
}
} // namespace
