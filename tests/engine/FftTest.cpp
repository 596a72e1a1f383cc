/** The unscaled 2048-point transform: identities and agreement with a direct DFT. */

#include "EngineTestSupport.h"

using namespace engine_test;

namespace
{
// Checks the engine's in-place transform against known spectra, a direct sum in double precision
// and a plain reference implementation. Each test loads a frame into fftBuffer, calls fftInPlace
// with false for forward or true for inverse, and reads the result from the same buffer, so a
// result needed later must be copied before the next load. The engines are only constructed, never
// reset, so the twiddle and bit-reversal tables must be ready after construction. Neither
// direction scales its result.
constexpr int n = FreezeEngine::frameSize;

void load (FreezeEngine& engine, const std::vector<std::complex<float>>& values)
{
    // Nothing limits the copy to the buffer, so values must not hold more than frameSize entries;
    // the callers pass exactly that many, which also leaves nothing of an earlier frame.
    std::copy (values.begin(), values.end(), engine.fftBuffer);
}

std::vector<std::complex<float>> randomFrame (std::uint32_t seed, bool real)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::complex<float>> values (n);
    // Braces evaluate left to right, so the real part is drawn first and a seed gives the same
    // frame each time. A real frame draws only one number per sample.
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

/** The transform exactly as defined: in-place swaps, then per stage each twiddle with all
    the butterflies that share it. The engine's transform must give the same bits. */
void referenceFft (std::vector<std::complex<float>>& x, const FreezeEngine& tables, bool inverse)
{
    // Each pair is swapped only from its lower index; without the test it would be swapped twice
    // and end up where it began. With 11 index bits, 1 and 1024 trade places, while 0 stays put.
    for (int k = 0; k < n; ++k)
        if (tables.bitReverse[k] > k)
            std::swap (x[static_cast<std::size_t> (k)], x[static_cast<std::size_t> (tables.bitReverse[k])]);

    // The length doubles from 2 to 2048, which makes 11 stages; each joins pairs of finished
    // half-length transforms.
    for (int len = 2; len <= n; len *= 2)
    {
        const int half = len / 2;
        for (int j = 0; j < half; ++j)
        {
            // One table made for the full length serves every stage by striding: at length 4, j =
            // 1 reads entry 512, a quarter turn. The index stays below 1024 because j is less than
            // half. The inverse uses the conjugate.
            const auto w = tables.twiddles[j * (n / len)];
            const float wRe = w.real(), wIm = inverse ? -w.imag() : w.imag();
            for (int i = j; i < n; i += len)
            {
                auto& a = x[static_cast<std::size_t> (i)];
                auto& b = x[static_cast<std::size_t> (i + half)];
                // Written out in real arithmetic because std::complex multiplication may handle
                // infinities and NaN by extra rules, which would spoil the comparison of bits.
                const float tRe = b.real() * wRe - b.imag() * wIm;
                const float tIm = b.real() * wIm + b.imag() * wRe;
                // Kept aside because b still needs the old value of a.
                const std::complex<float> top { a.real() + tRe, a.imag() + tIm };
                b = { a.real() - tRe, a.imag() - tIm };
                a = top;
            }
        }
    }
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
            // An impulse at sample 1024 gives bin k the factor e^(-i pi k), which is 1 for even k
            // and -1 for odd k.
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

    // Exact equality holds because the partial sums for bin 0 are 2, 4, 8 and so on up to 2048,
    // all of which a float represents exactly. The other bins depend on cancellation and get a
    // tolerance.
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

    // The forward transform has the negative exponent, the inverse the positive one.
    const double sign = inverse ? 1.0 : -1.0;
    std::vector<std::complex<float>> expected (n);
    for (int k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        for (int t = 0; t < n; ++t)
        {
            // Taking the product modulo n keeps the angle within one turn, where it loses less
            // precision. The product is at most 2047 * 2047 = 4190209, which fits in 32 bits.
            const double angle = sign * 2.0 * pi * static_cast<double> ((static_cast<long> (k) * t) % n) / n;
            // Summed in double, so the reference's own rounding is negligible beside the
            // tolerance.
            sum += std::complex<double> (input[static_cast<std::size_t> (t)]) * std::polar (1.0, angle);
        }
        expected[static_cast<std::size_t> (k)] = std::complex<float> (sum);
    }

    // Bins are about 37 in size here; float rounding over 11 stages stays far below this.
    EXPECT_LT (maxDistance (engine->fftBuffer, expected), 1e-4f);
}

TEST_P (FftDirection, IsBitIdenticalToTheDefiningButterflyOrder)
{
    const bool inverse = GetParam();
    const auto engine = std::make_unique<FreezeEngine>();

    // Random data, extreme magnitudes, signed zeros and non-finite values all have to
    // come out of the same operations in the same order (NaN signs carry no meaning).
    auto input = randomFrame (15, false);
    input[3] = { -0.0f, 0.0f };
    input[700] = { 1e30f, -1e-30f };
    input[701] = { 0.0f, -0.0f };
    // The NaN reaches every output bin, because each one depends on every input. The finite frame
    // is therefore run as well; with the special one alone, no finite bits would be compared.
    auto special = input;
    special[1000] = { std::numeric_limits<float>::infinity(), 1.0f };
    special[1001] = { 0.0f, std::numeric_limits<float>::quiet_NaN() };

    for (const auto& frame : { input, special })
    {
        // The reference also works in place, so it gets a copy and the frame stays intact for the
        // engine.
        auto expected = frame;
        referenceFft (expected, *engine, inverse);
        load (*engine, frame);
        engine->fftInPlace (inverse);
        for (int k = 0; k < n; ++k)
        {
            const auto e = expected[static_cast<std::size_t> (k)];
            const auto a = engine->fftBuffer[k];
            // Signed zeros must match here, as +0 and -0 have different bits.
            ASSERT_TRUE (sameValue (a.real(), e.real()) && sameValue (a.imag(), e.imag()))
                << "bin " << k << ": " << a << " vs " << e;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ForwardAndInverse, FftDirection, ::testing::Bool());

TEST (Fft, ForwardThenInverseScalesByTheSize)
{
    const auto input = randomFrame (12, false);
    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, input);
    engine->fftInPlace (false);
    // Continues from the spectrum that the forward pass left in the buffer.
    engine->fftInPlace (true);

    std::vector<std::complex<float>> scaled (input);
    for (auto& v : scaled)
        v *= 2048.0f;

    // Scaled values reach about 2900, where neighbouring floats are 0.00024 apart, so this allows
    // roughly eight such steps.
    EXPECT_LT (maxDistance (engine->fftBuffer, scaled), 2e-3f);
}

TEST (Fft, RealFrameHasAConjugateSymmetricSpectrum)
{
    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, randomFrame (13, true));
    engine->fftInPlace (false);

    // Bins 0 and 1024 are their own mirror images, so symmetry forces them to be real. The loop
    // pairs the rest, from 1 with 2047 to 1023 with 1025.
    EXPECT_NEAR (engine->fftBuffer[0].imag(), 0.0f, 1e-4f);
    EXPECT_NEAR (engine->fftBuffer[n / 2].imag(), 0.0f, 1e-4f);
    for (int k = 1; k < n / 2; ++k)
        EXPECT_LT (std::abs (engine->fftBuffer[n - k] - std::conj (engine->fftBuffer[k])), 1e-4f) << "bin " << k;
}

TEST (Fft, HalfFrameRotationNegatesOddBins)
{
    const auto frame = randomFrame (14, true);
    std::vector<std::complex<float>> rotated (n);
    // Swaps the two halves: rotated[0] is frame[1024] and rotated[1024] is frame[0]. Shifting by
    // half the length multiplies bin k by (-1)^k.
    for (int i = 0; i < n; ++i)
        rotated[static_cast<std::size_t> (i)] = frame[static_cast<std::size_t> ((i + n / 2) % n)];

    const auto engine = std::make_unique<FreezeEngine>();
    load (*engine, frame);
    engine->fftInPlace (false);
    // Copied out now, because the next load overwrites the buffer.
    std::vector<std::complex<float>> centred (engine->fftBuffer, engine->fftBuffer + n);
    for (int k = 1; k < n; k += 2)
        centred[static_cast<std::size_t> (k)] = -centred[static_cast<std::size_t> (k)];

    load (*engine, rotated);
    engine->fftInPlace (false);
    EXPECT_LT (maxDistance (engine->fftBuffer, centred), 1e-4f);
}
} // namespace
