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
} // namespace
