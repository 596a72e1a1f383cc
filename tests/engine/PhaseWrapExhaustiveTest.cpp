/** wrapPhase and advancePhases against the C library's remainder for every float whose
    magnitude is at most 2048 (2,315,255,810 values, subnormals, both zeros and the
    half-way cases +-pi among them).

    The phases that occur stay well inside: a held phase advances by ratio * step + phase with
    the ratio in [0.5, 2], the step in [0, 804.24774] and the phase in [-pi, pi], so from
    -3.1415927 to 1611.6372; a measured deviation is an arc tangent in [-pi, pi] minus an
    expected advance in [0, 804.24774]. Takes under a minute of one core. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/PhaseWrap.h"

using namespace engine_test;

namespace
{
TEST (PhaseWrapExhaustive, EqualsTheLibraryRemainderForEveryFloatInRange)
{
    std::vector<float> phases (4096), steps (4096);
    std::uint64_t checked = 0, mismatches = 0, halfWay = 0;

    forEveryFloatUpTo (phaseWrapRange, [&] (const float* values, int count)
    {
        // 1 * x + -0 is x for every x, -0 included, so the batch wraps exactly the values.
        std::copy (values, values + count, steps.begin());
        std::fill (phases.begin(), phases.begin() + count, -0.0f);
        advancePhases (phases.data(), steps.data(), 1.0f, count);

        for (int i = 0; i < count; ++i)
        {
            const float x = values[i];
            const float expected = std::remainder (x, twoPi);
            const auto k = static_cast<std::size_t> (i);

            if (bitsOf (phases[k]) != bitsOf (expected) || bitsOf (wrapPhase (x)) != bitsOf (expected))
                ++mismatches;

            if (std::fabs (expected) == 3.1415927f)
                ++halfWay;
        }

        checked += static_cast<std::uint64_t> (count);
    });

    std::printf ("phase wrap: %llu floats, %llu with a remainder of +-pi, %llu mismatches\n",
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (halfWay),
                 static_cast<unsigned long long> (mismatches));

    EXPECT_EQ (checked, 2ull * (bitsOf (phaseWrapRange) + 1ull));
    EXPECT_EQ (mismatches, 0u);
    EXPECT_GT (halfWay, 0u);
}
} // namespace
