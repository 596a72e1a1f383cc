/** The engine's logarithm for every float the levels can take it of, from the level floor
    1e-10 to the largest float (1,352,931,585 values): every vector width against one at a
    time, and one at a time against double precision. It is faithful, not correctly rounded: 0.8 % of
    the results are the other float next to the exact value, the worst 0.8316 ulp away. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/kernels/LiveKernels.h"
#include "engine/maths/Log10.h"

using namespace engine_test;

namespace
{
TEST (Log10Exhaustive, WithinAnUlpForEveryLevelValueAtEveryWidth)
{
    constexpr std::uint32_t batch = 4096;
    const std::uint32_t first = bitsOf (1e-10f), last = bitsOf (3.4028235e38f);
    const auto levels = vectorLevelsOfThisCpu();
    std::vector<float> values (batch), logs (batch), batchLogs (batch);
    std::vector<std::uint64_t> differ (levels.size());
    std::uint64_t checked = 0, notNearest = 0;
    double worst = 0.0;

    for (std::uint32_t start = first; start <= last; start += batch)
    {
        const auto count = static_cast<int> (std::min (batch, last - start + 1));
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t bits = start + static_cast<std::uint32_t> (i);
            std::memcpy (&values[static_cast<std::size_t> (i)], &bits, sizeof bits);
        }

        for (int i = 0; i < count; ++i)
        {
            const auto k = static_cast<std::size_t> (i);
            logs[k] = log10Of (values[k]);
            const double e = ulpsFrom (logs[k], std::log10 (static_cast<double> (values[k])));
            worst = std::max (worst, e);
            notNearest += e > 0.5 ? 1u : 0u;
        }

        for (std::size_t l = 0; l < levels.size(); ++l)
        {
            liveKernels (levels[l]).log10Run (values.data(), batchLogs.data(), count);
            differ[l] += countDifferentBits (logs.data(), batchLogs.data(), count);
        }

        checked += static_cast<std::uint64_t> (count);
    }

    std::printf ("log10: %llu floats, %llu results not the nearest float, worst %.9f ulp\n",
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst);

    EXPECT_EQ (checked, static_cast<std::uint64_t> (last - first) + 1u);
    EXPECT_LT (worst, 0.832);
    expectNoneDiffer (levels, differ);
}
} // namespace
