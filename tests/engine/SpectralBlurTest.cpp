/** Spectral blur: window means cut off at the band edges, fractional radii, the amount
    threshold, bins without usable phase, and runs of bins at every vector width. */

#include "EngineTestSupport.h"

#include "engine/SpectralBlur.h"

using namespace engine_test;

namespace
{
constexpr int bins = numBins;

/** One channel's half spectrum and the blur that reads it. */
struct Blurring
{
    explicit Blurring (SimdLevel level = widestSimdLevel()) : blur (level) {}

    HalfSpectrum spectrum {};
    SpectralBlur blur;

    void takeSums() { blur.fillPowerPrefix (spectrum); }
};

float power (Complex v)
{
    return v.real() * v.real() + v.imag() * v.imag();
}

/** A spectrum of random magnitudes spanning 60 dB and random phases, its sums taken. */
std::unique_ptr<Blurring> randomSpectrum (std::uint32_t seed, SimdLevel level = widestSimdLevel())
{
    auto blurring = std::make_unique<Blurring> (level);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> db (-60.0f, 0.0f);
    std::uniform_real_distribution<float> phase (-3.14159f, 3.14159f);
    for (auto& v : blurring->spectrum)
        v = std::polar (100.0f * std::pow (10.0f, db (rng) / 20.0f), phase (rng));
    blurring->takeSums();
    return blurring;
}

double meanPower (const HalfSpectrum& spectrum, int first, int last)
{
    double sum = 0.0;
    for (int b = first; b <= last; ++b)
        sum += power (spectrum[b]);
    return sum / (last - first + 1);
}

struct BlurCase
{
    int k;
    float amount;
    int innerFirst, innerLast, outerFirst, outerLast;
    float frac;
};

class BlurWindows : public ::testing::TestWithParam<BlurCase>
{
};

TEST_P (BlurWindows, PowerMovesTowardTheWindowMeanKeepingThePhase)
{
    const auto c = GetParam();
    const auto blurring = randomSpectrum (21);

    const Complex v = blurring->spectrum[c.k];
    const double inner = meanPower (blurring->spectrum, c.innerFirst, c.innerLast);
    const double outer = meanPower (blurring->spectrum, c.outerFirst, c.outerLast);
    const double target = inner + (outer - inner) * c.frac;
    const double expected = power (v) + (target - power (v)) * c.amount;

    const Complex blurred = blurring->blur.blurBin (v, c.k, c.amount);
    EXPECT_NEAR (power (blurred), expected, 2e-6 * expected);
    EXPECT_NEAR (std::arg (blurred), std::arg (v), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, BlurWindows,
    ::testing::Values (BlurCase { 512, 1.0f, 494, 530, 494, 530, 0.0f }, // radius 18 at full blur
                       BlurCase { 0, 1.0f, 0, 18, 0, 18, 0.0f },         // cut off at DC
                       BlurCase { 18, 1.0f, 0, 36, 0, 36, 0.0f },
                       BlurCase { 1024, 1.0f, 1006, 1024, 1006, 1024, 0.0f }, // cut off at Nyquist
                       BlurCase { 0, 0.5f, 0, 9, 0, 10, 0.5f },               // radius 9.5
                       BlurCase { 3, 0.5f, 0, 12, 0, 13, 0.5f },
                       BlurCase { 1024, 0.5f, 1015, 1024, 1014, 1024, 0.5f },
                       BlurCase { 700, 0.5f, 691, 709, 690, 710, 0.5f },
                       BlurCase { 700, 0.0001f, 699, 701, 698, 702, 0.0017f })); // threshold: r = 1.0017

TEST (SpectralBlur, ThresholdAmountMovesTheSmallestStep)
{
    // Unit powers around a bin of power 4: the 3-bin mean is 2 and the 5-bin mean 1.6.
    const auto blurring = std::make_unique<Blurring>();
    for (auto& v : blurring->spectrum)
        v = { 1.0f, 0.0f };
    blurring->spectrum[400] = { 1.2f, 1.6f };
    blurring->takeSums();

    const Complex blurred = blurring->blur.blurBin (blurring->spectrum[400], 400, 0.0001f);
    const double target = 2.0 + (1.6 - 2.0) * 0.0017;
    EXPECT_NEAR (power (blurred), 4.0 + (target - 4.0) * 0.0001, 1e-6);
    EXPECT_TRUE (withinUlps (blurred.imag() / blurred.real(), 1.6f / 1.2f));
}

TEST (SpectralBlur, BinWithoutUsablePhaseBecomesRealAndPositive)
{
    const auto blurring = std::make_unique<Blurring>();
    for (auto& v : blurring->spectrum)
        v = { 0.0f, 3.0f };

    // Silent, and so quiet (power 2e-26) that its phase is not trusted.
    for (const Complex quiet : { Complex { 0.0f, 0.0f }, Complex { -1e-13f, -1e-13f } })
    {
        blurring->spectrum[300] = quiet;
        blurring->takeSums();

        const Complex blurred = blurring->blur.blurBin (quiet, 300, 1.0f);
        EXPECT_EQ (blurred.imag(), 0.0f);
        EXPECT_NEAR (blurred.real(), std::sqrt (9.0f * 36.0f / 37.0f), 1e-5f);
    }
}

class BlurKernel : public AtEveryWidth<>
{
};

TEST_P (BlurKernel, RunsMatchBinByBinBlurBitForBit)
{
    const auto blurring = randomSpectrum (23, level());

    // Silent, barely audible, negative-zero and enormous bins exercise every branch.
    auto& spectrum = blurring->spectrum;
    spectrum[40] = { 0.0f, 0.0f };
    spectrum[41] = { -0.0f, 0.0f };
    spectrum[42] = { 1e-13f, -1e-13f };
    spectrum[43] = { 0.0f, 0.0f };
    spectrum[600] = { 3e18f, -1e18f };
    blurring->takeSums();

    for (const float amount : { 0.0001f, 0.123f, 0.5f, 0.97f, 1.0f })
    {
        Complex blurred[bins];
        blurring->blur.blurBins (spectrum, blurred, 0, bins, amount);

        for (int k = 0; k < bins; ++k)
        {
            const Complex expected = blurring->blur.blurBin (spectrum[k], k, amount);
            ASSERT_TRUE (sameValue (blurred[k].real(), expected.real()) && sameValue (blurred[k].imag(), expected.imag()))
                << "amount " << amount << ", bin " << k << ": " << blurred[k] << " vs " << expected;
        }

        // A run that starts and ends mid-spectrum leaves the bins outside it alone.
        Complex partial[bins] {};
        blurring->blur.blurBins (spectrum, partial, 1, bins - 1, amount);
        EXPECT_EQ (partial[0], Complex {});
        EXPECT_EQ (partial[bins - 1], Complex {});
        EXPECT_EQ (partial[1], blurred[1]);
        EXPECT_EQ (partial[bins - 2], blurred[bins - 2]);

        // So does one that ends before the first whole window.
        Complex shortRun[bins] {};
        blurring->blur.blurBins (spectrum, shortRun, 2, 5, amount);
        EXPECT_EQ (shortRun[4], blurred[4]);
        EXPECT_EQ (shortRun[5], Complex {});
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWidth, BlurKernel, everySimdLevel, simdLevelTestName);
} // namespace
