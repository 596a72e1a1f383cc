/** The engine's logarithm for the levels: values where they are known and the distance to the
    C library's log10f. Every float the levels can meet against a double-precision reference,
    at the widest vector width against one at a time, is in the exhaustive tests. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/maths/Log10.h"

using namespace engine_test;

namespace
{
TEST (Log10, PowersOfTenAndTheEndsOfTheRange)
{
    const std::pair<float, float> cases[] = {
        { 1.0f, 0.0f },
        { 10.0f, 1.0f },
        { 1e10f, 10.0f },
        { 0.5f, -0.30103f },
        { 1e-10f, -10.0f },
        { 2.0f, 0.30103f },
        { 3.4028235e38f, 38.53184f },
        { std::numeric_limits<float>::infinity(), 38.53184f },
    };

    for (const auto& [x, expected] : cases)
        EXPECT_TRUE (withinUlps (log10Of (x), expected, 1)) << x;

    EXPECT_TRUE (sameValue (log10Of (1.0f), 0.0f));
}

TEST (Log10, StaysWithinTwoUlpsOfTheLibrary)
{
    // Every 1009th float from the level floor up.
    double worst = 0.0;

    for (std::uint32_t bits = bitsOf (1e-10f); bits <= bitsOf (3.4028235e38f); bits += 1009)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        worst = std::max (worst, ulpsFrom (log10Of (x), static_cast<double> (std::log10 (x))));
    }

    // Over every such float the two differ by at most 2 ulps: glibc's log10f is itself up to
    // 2.06 ulps from the exact value, this one 0.83 (see the exhaustive test).
    EXPECT_LE (worst, 2.0);
}
} // namespace
