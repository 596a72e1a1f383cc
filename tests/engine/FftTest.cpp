/** The unscaled 2048-point transform: identities and agreement with a direct DFT. */

#include "EngineTestSupport.h"

using namespace engine_test;

namespace
{
constexpr int n = FreezeEngine::frameSize;

void load (FreezeEngine& engine, const std::vector<std::complex<float>>& values)
{
    std::copy (values.begin(), values.end(), engine.fftBuffer);
}

std::vector<std::complex<float>> randomFrame (std::uint32_t seed, bool real)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::complex<float>> values (n);
    for (auto& v : values)
        v = { dist (rng), real ? 0.0f : dist (rng) };
    return values;
}

float maxDistance (const std::complex<float>* actual, const std::vector<std::complex<float>>& expected)
{
    float worst = 0.0f;
    for (std::size_t i = 0; i < expected.size(); ++i)
        worst = std::max (worst, std::abs (actual[i] - expected[i]));
    return worst;
}

TEST (Fft, ImpulsesTransformToFlatSpectra)
{
    const auto engine = std::make_unique<FreezeEngine>();

    struct Case
    {
        int position;
        bool centred;
    };

    // An impulse in the middle of the frame is flat once odd bins are negated, which is
    // why stored spectra use that centred form.
    for (const auto c : { Case { 0, false }, Case { 1024, true } })
    {
        std::vector<std::complex<float>> impulse (n);
        impulse[static_cast<std::size_t> (c.position)] = 1.0f;
        load (*engine, impulse);
        engine->fftInPlace (false);

        for (int k = 0; k < n; ++k)
        {
            const float sign = (c.centred && (k & 1) != 0) ? -1.0f : 1.0f;
            EXPECT_NEAR (engine->fftBuffer[k].real(), sign, 1e-6f) << "impulse at " << c.position << ", bin " << k;
            EXPECT_NEAR (engine->fftBuffer[k].imag(), 0.0f, 1e-6f) << "impulse at " << c.position << ", bin " << k;
        }
    }
}

TEST (Fft, ConstantFrameHasOnlyDc)
{
    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, std::vector<std::complex<float>> (n, 1.0f));
    engine->fftInPlace (false);

    EXPECT_EQ (engine->fftBuffer[0], std::complex<float> (2048.0f, 0.0f));
    for (int k = 1; k < n; ++k)
        EXPECT_LT (std::abs (engine->fftBuffer[k]), 1e-4f) << "bin " << k;
}

class FftDirection : public ::testing::TestWithParam<bool>
{
};

TEST_P (FftDirection, AgreesWithADirectDft)
{
    const bool inverse = GetParam();
    const auto input = randomFrame (11, false);
    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, input);
    engine->fftInPlace (inverse);

    const double sign = inverse ? 1.0 : -1.0;
    std::vector<std::complex<float>> expected (n);
    for (int k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        for (int t = 0; t < n; ++t)
        {
            const double angle = sign * 2.0 * pi * static_cast<double> ((static_cast<long> (k) * t) % n) / n;
            sum += std::complex<double> (input[static_cast<std::size_t> (t)]) * std::polar (1.0, angle);
        }
        expected[static_cast<std::size_t> (k)] = std::complex<float> (sum);
    }

    // Bins are about 37 in size here; float rounding over 11 stages stays far below this.
    EXPECT_LT (maxDistance (engine->fftBuffer, expected), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (ForwardAndInverse, FftDirection, ::testing::Bool());

TEST (Fft, ForwardThenInverseScalesByTheSize)
{
    const auto input = randomFrame (12, false);
    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, input);
    engine->fftInPlace (false);
    engine->fftInPlace (true);

    std::vector<std::complex<float>> scaled (input);
    for (auto& v : scaled)
        v *= 2048.0f;

    EXPECT_LT (maxDistance (engine->fftBuffer, scaled), 2e-3f);
}

TEST (Fft, RealFrameHasAConjugateSymmetricSpectrum)
{
    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, randomFrame (13, true));
    engine->fftInPlace (false);

    EXPECT_NEAR (engine->fftBuffer[0].imag(), 0.0f, 1e-4f);
    EXPECT_NEAR (engine->fftBuffer[n / 2].imag(), 0.0f, 1e-4f);
    for (int k = 1; k < n / 2; ++k)
        EXPECT_LT (std::abs (engine->fftBuffer[n - k] - std::conj (engine->fftBuffer[k])), 1e-4f) << "bin " << k;
}

TEST (Fft, HalfFrameRotationNegatesOddBins)
{
    const auto frame = randomFrame (14, true);
    std::vector<std::complex<float>> rotated (n);
    for (int i = 0; i < n; ++i)
        rotated[static_cast<std::size_t> (i)] = frame[static_cast<std::size_t> ((i + n / 2) % n)];

    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, frame);
    engine->fftInPlace (false);
    std::vector<std::complex<float>> centred (engine->fftBuffer, engine->fftBuffer + n);
    for (int k = 1; k < n; k += 2)
        centred[static_cast<std::size_t> (k)] = -centred[static_cast<std::size_t> (k)];

    load (*engine, rotated);
    engine->fftInPlace (false);
    EXPECT_LT (maxDistance (engine->fftBuffer, centred), 1e-4f);
}
} // namespace
