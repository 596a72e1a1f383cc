/** The engine's logarithm for every float the levels can take it of, from the level floor
    1e-10 to the largest float (1,352,931,585 values): at the widest vector width against one
    at a time, and against double precision. It is faithful, not correctly rounded: 0.8 % of
    the results are the other float next to the exact value, the worst 0.8316 ulp away. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/LiveKernels.h"
#include "engine/Log10.h"

using namespace engine_test;

namespace
{
TEST (Log10Exhaustive, WithinAnUlpForEveryLevelValue)
{
    constexpr std::uint32_t batch = 4096;
    const std::uint32_t first = bitsOf (1e-10f), last = bitsOf (3.4028235e38f);
    const LiveKernels& kernels = liveKernels (widestSimdLevel());
    std::vector<float> values (batch), logs (batch);
    std::uint64_t checked = 0, notNearest = 0, scalarDiffers = 0;
    double worst = 0.0;

    for (std::uint32_t start = first; start <= last; start += batch)
    {
        const auto count = static_cast<int> (std::min (batch, last - start + 1));
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t bits = start + static_cast<std::uint32_t> (i);
            std::memcpy (&values[static_cast<std::size_t> (i)], &bits, sizeof bits);
        }

        kernels.log10Run (values.data(), logs.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto k = static_cast<std::size_t> (i);
            const double e = ulpsFrom (logs[k], std::log10 (static_cast<double> (values[k])));
            worst = std::max (worst, e);
            notNearest += e > 0.5 ? 1u : 0u;
            scalarDiffers += bitsOf (log10Of (values[k])) != bitsOf (logs[k]) ? 1u : 0u;
        }

        checked += static_cast<std::uint64_t> (count);
    }

    std::printf ("log10: %llu floats, %llu results not the nearest float, worst %.9f ulp, "
                 "%llu scalar results differ from the batch\n",
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst,
                 static_cast<unsigned long long> (scalarDiffers));

    EXPECT_EQ (checked, static_cast<std::uint64_t> (last - first) + 1u);
    EXPECT_LT (worst, 0.832);
    EXPECT_EQ (scalarDiffers, 0u);
}
} // namespace
