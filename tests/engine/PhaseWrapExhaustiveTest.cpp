/** wrapPhase and the phase advance kernel of every vector width this CPU runs against the C
    library's remainder for every float whose magnitude is at most 2048 (2,315,255,810 values,
    subnormals, both zeros and the half-way cases +-pi among them).

    The phases that occur stay well inside: a held phase advances by ratio * step + phase with
    the ratio in [0.5, 2], the step in [0, 804.24774] and the phase in [-pi, pi], so from
    -3.1415927 to 1611.6372; a measured deviation is an arc tangent in [-pi, pi] minus an
    expected advance in [0, 804.24774]. Takes under a minute of one core. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/kernels/BinKernels.h"
#include "engine/maths/PhaseWrap.h"

using namespace engine_test;

namespace
{
TEST (PhaseWrapExhaustive, EqualsTheLibraryRemainderForEveryFloatInRangeAtEveryWidth)
{
    const auto levels = vectorLevelsOfThisCpu();
    std::vector<float> expected (4096), phases (4096);
    std::vector<std::uint64_t> batchDiffers (levels.size());
    std::uint64_t checked = 0, mismatches = 0, halfWay = 0;

    forEveryFloatUpTo (phaseWrapRange, [&] (const float* values, int count) {
        for (int i = 0; i < count; ++i)
        {
            const float x = values[i];
            const auto k = static_cast<std::size_t> (i);
            expected[k] = std::remainder (x, twoPi);

            if (bitsOf (wrapPhase (x)) != bitsOf (expected[k]))
                ++mismatches;

            if (std::fabs (expected[k]) == 3.1415927f)
                ++halfWay;
        }

        // 1 * x + -0 is x for every x, -0 included, so the kernels wrap exactly the values.
        for (std::size_t l = 0; l < levels.size(); ++l)
        {
            std::fill (phases.begin(), phases.begin() + count, -0.0f);
            binKernels (levels[l]).advancePhases (phases.data(), values, 1.0f, count);
            batchDiffers[l] += countDifferentBits (phases.data(), expected.data(), count);
        }

        checked += static_cast<std::uint64_t> (count);
    });

    std::printf ("phase wrap: %llu floats, %llu with a remainder of +-pi, %llu mismatches\n",
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (halfWay),
                 static_cast<unsigned long long> (mismatches));

    EXPECT_EQ (checked, 2ull * (bitsOf (phaseWrapRange) + 1ull));
    EXPECT_EQ (mismatches, 0u);
    EXPECT_GT (halfWay, 0u);
    expectNoneDiffer (levels, batchDiffers);
}
} // namespace
