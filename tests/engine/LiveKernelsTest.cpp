/** The live path's loops at every vector width against their one-value-at-a-time form, bit
    for bit, on values where any change in the operations would show: random data, signed
    zeros, subnormals, huge and non-finite values, in runs that end between whole vectors. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/DisplayLevels.h"
#include "engine/kernels/LiveKernels.h"

#include <array>

using namespace engine_test;

namespace
{
using Values = std::vector<float>;

/** n random values in -2 .. 2 with the special ones spread among them. */
Values values (std::size_t n, std::uint32_t seed)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // -1e-39 lies below the smallest normal float, and 1e30 overflows to infinity when squared.
    // 1048576 is also the value ExchangeRun passes to its kernel, with 1048577 just above it and
    // -2e6 beyond it in magnitude on the negative side.
    const float specials[] = { -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(), -1e-39f, 1e30f, -3e38f,
                               inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1048576.0f, 1048577.0f, -2e6f };

    // The fixed seed makes a failing index reproducible from run to run.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    Values v (n);
    for (auto& x : v)
        x = dist (rng);

    // n must not be 0, because it is the divisor. In an array long enough not to wrap, seed 1 puts
    // -0 at index 1, 0 at 38 and the smallest subnormal at 75, while seed 2 puts them at 2, 39 and
    // 76. Inputs with neighbouring seeds therefore pair most special values with ordinary ones.
    for (std::size_t j = 0; j < std::size (specials); ++j)
        v[(j * 37 + seed) % n] = specials[j];

    return v;
}

::testing::AssertionResult same (const Values& actual, const Values& expected)
{
    // The length comes from expected, so actual must be at least as long. Callers pass whole
    // arrays rather than the first n values, which also catches a write past the end of a run.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (! sameValue (actual[i], expected[i]))
            return ::testing::AssertionFailure() << "value " << i << ": " << actual[i] << " vs " << expected[i];

    return ::testing::AssertionSuccess();
}

/** Runs that fill whole vectors of every width, end between them, or are shorter than one. */
constexpr int runLengths[] = { frameSize, 256, 300, 77, 13, 3, 1 };

// Holds the kernels of the width under test beside the plain ones, whose results serve as the
// reference.
class LiveKernel : public AtEveryWidth<>
{
protected:
    const LiveKernels& wide = liveKernels (GetParam());
    const LiveKernels& plain = liveKernels (SimdLevel::plain);
};

TEST_P (LiveKernel, WindowRun)
{
    const auto ring = values (frameSize, 1), window = values (frameSize, 2);

    for (const int n : runLengths)
    {
        // Both outputs start at 5, so an element that only one of the two kernels writes shows up
        // as a difference.
        Values expected (2 * frameSize, 5.0f), actual = expected;
        plain.windowRun (ring.data(), window.data(), expected.data(), n);
        wide.windowRun (ring.data(), window.data(), actual.data(), n);
        EXPECT_TRUE (same (actual, expected)) << n;
    }
}

TEST_P (LiveKernel, OverlapAddRun)
{
    const auto window = values (frameSize, 3), frame = values (2 * frameSize, 4);

    for (const int n : runLengths)
    {
        // The kernel adds to what the output already holds, so both sides must start from the same
        // values.
        auto expected = values (frameSize, 5), actual = expected;
        plain.overlapAddRun (expected.data(), window.data(), frame.data(), 0.00016276042f, n);
        wide.overlapAddRun (actual.data(), window.data(), frame.data(), 0.00016276042f, n);
        EXPECT_TRUE (same (actual, expected)) << n;
    }
}

TEST_P (LiveKernel, ExchangeRun)
{
    const auto mix = values (hopSize, 6);

    for (const int n : runLengths)
    {
        // The arrays hold hopSize values, and a longer run would go past their ends.
        if (n > hopSize)
            continue;

        // The input ring's run, the output ring's and the samples.
        std::array<Values, 3> expected { values (hopSize, 7), values (hopSize, 8), values (hopSize, 9) };
        // Copied before either call, since the kernel may change all three arrays; each of them is
        // compared afterwards.
        auto actual = expected;
        plain.exchangeRun (expected[0].data(), expected[1].data(), expected[2].data(), mix.data(), 1048576.0f, n);
        wide.exchangeRun (actual[0].data(), actual[1].data(), actual[2].data(), mix.data(), 1048576.0f, n);

        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_TRUE (same (actual[i], expected[i])) << n << ", array " << i;
    }
}

TEST_P (LiveKernel, Centre)
{
    const auto bins = values (2 * frameSize, 10);
    auto expectedLive = values (2 * numBins, 11), actualLive = expectedLive;
    Values expectedPrevious (2 * numBins), actualPrevious (2 * numBins);

    plain.centre (bins.data(), expectedLive.data(), expectedPrevious.data());
    wide.centre (bins.data(), actualLive.data(), actualPrevious.data());
    EXPECT_TRUE (same (actualLive, expectedLive));
    EXPECT_TRUE (same (actualPrevious, expectedPrevious));
}

TEST_P (LiveKernel, Synthesise)
{
    const auto staged = values (2 * frameSize, 12), held = values (2 * numBins, 13);
    // The last case has w at 0 with both flags set, so the flags are exercised apart from the
    // weight.
    const struct
    {
        float w;
        bool liveSounds, heldSounds;
    } blends[] = { { 0.0f, true, false }, { 0.3f, true, true }, { 1.0f, false, true }, { 0.0f, true, true } };

    for (const auto& b : blends)
    {
        // The kernel works in place, so each blend needs fresh copies; otherwise it would start
        // from the previous blend's output.
        auto expected = staged, actual = staged;
        plain.synthesise (expected.data(), held.data(), b.w, b.liveSounds, b.heldSounds);
        wide.synthesise (actual.data(), held.data(), b.w, b.liveSounds, b.heldSounds);
        EXPECT_TRUE (same (actual, expected)) << "w " << b.w << ", live " << b.liveSounds << ", held " << b.heldSounds;
    }
}

TEST_P (LiveKernel, BandPeaks)
{
    const auto table = std::make_unique<DisplayLevels>();
    std::vector<std::int32_t> starts, ends;
    for (int k = 0; k < numBands; ++k)
        starts.push_back (table->firstBin (k)), ends.push_back (table->endBin (k));

    // Noise, and the same with every fourth bin silent, so that equal powers and zeros meet.
    auto left = values (2 * numBins, 14), right = values (2 * numBins, 15);
    // A bin is two neighbouring floats, so a stride of 8 clears every fourth one: floats 0 and 1,
    // then 8 and 9. Only the left channel is cleared.
    auto sparse = left;
    for (std::size_t i = 0; i < sparse.size(); i += 8)
        sparse[i] = sparse[i + 1] = 0.0f;

    for (const auto* channel : { &left, &sparse })
    {
        // Both kernels get the same powers array in turn; only the band peaks are compared.
        Values expected (numBands), actual (numBands), powers (numBins);
        plain.bandPeaks (channel->data(), right.data(), powers.data(), starts.data(), ends.data(), expected.data());
        wide.bandPeaks (channel->data(), right.data(), powers.data(), starts.data(), ends.data(), actual.data());
        EXPECT_TRUE (same (actual, expected));
    }
}

TEST_P (LiveKernel, Log10Run)
{
    // Every 1009th float the levels can take the logarithm of, and infinity.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    Values x;
    // Positive floats are ordered like their bit patterns, so adding to the integer walks upward
    // through the values.
    for (std::uint32_t bits = bitsOf (1e-10f); bits < bitsOf (infinity); bits += 1009)
    {
        x.push_back (0.0f);
        std::memcpy (&x.back(), &bits, sizeof bits);
    }
    // Added by hand because the loop stops below it. It brings the count to 1340865, one more than
    // a multiple of 16, so vectors of 4, 8 or 16 floats leave infinity over as a lone last value.
    x.push_back (infinity);

    Values expected (x.size()), actual (x.size());
    plain.log10Run (x.data(), expected.data(), static_cast<int> (x.size()));
    wide.log10Run (x.data(), actual.data(), static_cast<int> (x.size()));
    EXPECT_TRUE (same (actual, expected));
}

// The plain level is left out, as it would only be compared with itself.
INSTANTIATE_TEST_SUITE_P (EveryWidth, LiveKernel, ::testing::Values (SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512),
                          simdLevelTestName);
} // namespace
