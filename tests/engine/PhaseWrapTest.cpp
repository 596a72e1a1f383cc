/** Phase wrapping against the C library's remainder: the half-way cases, the edges of the
    exactly reduced range, non-finite phases, and the kernel of every vector width.
    Every float of the range itself is compared in the exhaustive tests. */

#include "EngineTestSupport.h"

#include "engine/kernels/BinKernels.h"
#include "engine/maths/PhaseWrap.h"

#include <array>
#include <limits>

using namespace engine_test;

namespace
{
constexpr float halfTurn = 3.1415927f;
constexpr float inf = std::numeric_limits<float>::infinity();

float above (float x) { return std::nextafter (x, inf); }
float below (float x) { return std::nextafter (x, -inf); }

TEST (PhaseWrap, MatchesTheLibraryRemainderAtTiesRangeEdgesAndBeyond)
{
    // pi (as a float) is exactly half of twoPi and the only half-way case among floats (an odd
    // multiple of its 24 significant bits needs more): its quotient 0.5 rounds to the even 0.
    // Its neighbours and the floats around three half turns fall on either side; the range
    // edge and what lies beyond it go to the library.
    const float cases[] = {
        0.0f,
        -0.0f,
        halfTurn,
        -halfTurn,
        above (halfTurn),
        below (-halfTurn),
        3.0f * halfTurn,
        above (3.0f * halfTurn),
        below (3.0f * halfTurn),
        twoPi,
        -twoPi,
        256.0f * twoPi,
        804.24774f,
        1611.6371f,
        phaseWrapRange,
        -phaseWrapRange,
        above (phaseWrapRange),
        1.0e6f,
        -3.0e38f,
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::min(),
    };

    for (const float x : cases)
        EXPECT_TRUE (sameValue (wrapPhase (x), std::remainder (x, twoPi))) << x;

    EXPECT_EQ (wrapPhase (halfTurn), halfTurn);
    EXPECT_EQ (wrapPhase (-halfTurn), -halfTurn);
    EXPECT_TRUE (std::signbit (wrapPhase (-twoPi)));
    EXPECT_TRUE (std::isnan (wrapPhase (inf)));
    EXPECT_TRUE (std::isnan (wrapPhase (std::numeric_limits<float>::quiet_NaN())));
}

class PhaseAdvanceKernel : public AtEveryWidth<>
{
};

TEST_P (PhaseAdvanceKernel, EqualsTheLibraryRemainderOfEachPhase)
{
    // Random steps over the whole range at every ratio, with a few lanes out of range or NaN
    // so that their vectors take the scalar path too.
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> step (0.0f, 804.24774f), phase (-halfTurn, halfTurn), ratio (0.5f, 2.0f);
    std::array<float, numBins> steps {}, phases {};

    for (int round = 0; round < 50; ++round)
    {
        for (int k = 0; k < numBins; ++k)
        {
            steps[static_cast<std::size_t> (k)] = step (rng);
            phases[static_cast<std::size_t> (k)] = phase (rng);
        }

        steps[17] = 3.0e5f;
        steps[600] = std::numeric_limits<float>::quiet_NaN();
        const float r = ratio (rng);

        auto advanced = phases;
        binKernels (level()).advancePhases (advanced.data(), steps.data(), r, numBins);

        for (std::size_t k = 0; k < phases.size(); ++k)
            ASSERT_TRUE (sameValue (advanced[k], std::remainder (r * steps[k] + phases[k], twoPi))) << k;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWidth, PhaseAdvanceKernel, everySimdLevel, simdLevelTestName);
} // namespace
