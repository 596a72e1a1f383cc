/** The transform: its tables, identities of the unscaled 2048-point FFT and agreement with
    a direct DFT and with the defining butterfly order. */

#include "EngineTestSupport.h"

#include "engine/Transform.h"

#include <string>
#include <tuple>
#include <utility>

using namespace engine_test;

namespace
{
constexpr int n = frameSize;

/** A transform with its tables, on the heap like the engine that holds it. */
std::unique_ptr<Transform> makeTransform()
{
    return std::make_unique<Transform>();
}

// Copies the values to the start of the work buffer without a size check, so the vector must not
// hold more than n values. The tests pass exactly n, which overwrites everything an earlier
// transform left and lets one Transform serve several runs.
void load (Transform& transform, const std::vector<std::complex<float>>& values)
{
    std::copy (values.begin(), values.end(), transform.buffer());
}

TEST (TransformTables, WindowIsPeriodicHann)
{
    const auto transform = makeTransform();
    const auto window = transform->hannWindow();

    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 512, 0.5f }, { 1024, 1.0f }, { 1536, 0.5f } };
    for (const auto& [index, expected] : cases)
        EXPECT_TRUE (withinUlps (window[index], expected)) << "index " << index;

    // The first step off zero is tiny, about (pi / 2048) squared, so it gets its own tight bound;
    // the 5e-7 used for the symmetry check below would hide an error of a fifth of its size.
    EXPECT_NEAR (window[1], 2.354e-6f, 0.001e-6f);
    EXPECT_EQ (window[1], window[2047]);

    for (int i = 1; i < n; ++i)
        EXPECT_NEAR (window[i], window[n - i], 5e-7f) << "index " << i;
}

TEST (TransformTables, TwiddlesRunClockwiseOverTheUpperHalfCircle)
{
    const auto transform = makeTransform();
    const auto twiddles = transform->twiddleFactors();

    // Entry j stands for the angle -2 pi j / 2048. Entry 0 is exactly 1, and entry 256 is an
    // eighth of a turn clockwise, with parts of +0.7071 and -0.7071.
    EXPECT_EQ (twiddles[0], std::complex<float> (1.0f, 0.0f));
    EXPECT_TRUE (withinUlps (twiddles[256].real(), 0.70710677f, 2));
    EXPECT_TRUE (withinUlps (twiddles[256].imag(), -0.70710677f, 2));

    for (int j = 1; j < n / 2; ++j)
    {
        EXPECT_LT (twiddles[j].imag(), 0.0f) << "twiddle " << j;
        EXPECT_NEAR (std::abs (twiddles[j]), 1.0f, 1.2e-7f) << "twiddle " << j;
    }
}

TEST (TransformTables, BitReverseReversesElevenBits)
{
    const auto transform = makeTransform();
    const auto bitReverse = transform->bitReversal();

    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1024 }, { 2, 512 }, { 3, 1536 }, { 2047, 2047 } };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ (bitReverse[index], expected) << "index " << index;

    for (int i = 0; i < n; ++i)
    {
        int reversed = 0;
        // Eleven bits because 2 to the power 11 is 2048; bit 0 trades places with bit 10, and bit
        // 5 stays where it is.
        for (int b = 0; b < 11; ++b)
            reversed |= ((i >> b) & 1) << (10 - b);

        EXPECT_EQ (bitReverse[i], reversed) << "index " << i;
        EXPECT_EQ (bitReverse[bitReverse[i]], i) << "index " << i;
    }
}

// The fixed seed makes a failure repeatable. Braces evaluate left to right, so the real part is
// drawn first. A real frame draws nothing for the imaginary part, so its values differ from those
// of a complex frame with the same seed.
std::vector<std::complex<float>> randomFrame (std::uint32_t seed, bool real)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::complex<float>> values (n);
    for (auto& v : values)
        v = { dist (rng), real ? 0.0f : dist (rng) };
    return values;
}

// The largest distance between matching complex values. The expected vector sets the length, so
// the other pointer must lead to at least as many values.
float maxDistance (const std::complex<float>* actual, const std::vector<std::complex<float>>& expected)
{
    float worst = 0.0f;
    for (std::size_t i = 0; i < expected.size(); ++i)
        worst = std::max (worst, std::abs (actual[i] - expected[i]));
    return worst;
}

/** The transform exactly as defined: in-place swaps, then per stage each twiddle with all
    the butterflies that share it. The optimised transform must give the same bits. */
void referenceFft (std::vector<std::complex<float>>& x, const Transform& tables, bool inverse)
{
    // Swapping only when the partner is larger handles each pair once: 1 and 1024 trade places at
    // k = 1 and are skipped at k = 1024, where a second swap would undo the first.
    for (int k = 0; k < n; ++k)
        if (tables.bitReversal()[k] > k)
            std::swap (x[static_cast<std::size_t> (k)], x[static_cast<std::size_t> (tables.bitReversal()[k])]);

    // Eleven stages, with butterfly groups of 2, 4 and so on up to 2048 points. Each stage
    // combines the results of the one before, so their order is fixed.
    for (int len = 2; len <= n; len *= 2)
    {
        const int half = len / 2;
        for (int j = 0; j < half; ++j)
        {
            // One table serves every stage by striding through it. With len = 8 the stride is 256,
            // so j = 1 reads entry 256, an eighth of a turn. The inverse uses the conjugate.
            const auto w = tables.twiddleFactors()[j * (n / len)];
            const float wRe = w.real(), wIm = inverse ? -w.imag() : w.imag();
            for (int i = j; i < n; i += len)
            {
                auto& a = x[static_cast<std::size_t> (i)];
                auto& b = x[static_cast<std::size_t> (i + half)];
                // The product is spelled out because the comparison is bit for bit. The complex
                // operator may treat infinities and NaN specially, and a fused multiply-add would
                // round once where this rounds twice.
                const float tRe = b.real() * wRe - b.imag() * wIm;
                const float tIm = b.real() * wIm + b.imag() * wRe;
                // The sum waits in a temporary because b still needs the old a; storing it first
                // would spoil the difference.
                const std::complex<float> top { a.real() + tRe, a.imag() + tIm };
                b = { a.real() - tRe, a.imag() - tIm };
                a = top;
            }
        }
    }
}

TEST (Fft, ImpulsesTransformToFlatSpectra)
{
    const auto transform = makeTransform();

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
        load (*transform, impulse);
        transform->fftInPlace (false);

        for (int k = 0; k < n; ++k)
        {
            // An impulse at sample 1024 gives bin k the factor exp(-i pi k), which is +1 for even
            // k and -1 for odd k.
            const float sign = (c.centred && (k & 1) != 0) ? -1.0f : 1.0f;
            EXPECT_NEAR (transform->buffer()[k].real(), sign, 1e-6f) << "impulse at " << c.position << ", bin " << k;
            EXPECT_NEAR (transform->buffer()[k].imag(), 0.0f, 1e-6f) << "impulse at " << c.position << ", bin " << k;
        }
    }
}

TEST (Fft, ConstantFrameHasOnlyDc)
{
    const auto transform = makeTransform();
    load (*transform, std::vector<std::complex<float>> (n, 1.0f));
    transform->fftInPlace (false);

    // Bin 0 only ever adds equal values with a twiddle of 1, giving 2, 4 and so on up to 2048.
    // Each is exact in float, so equality holds here, while the other bins rely on cancellation
    // and need a tolerance.
    EXPECT_EQ (transform->buffer()[0], std::complex<float> (2048.0f, 0.0f));
    for (int k = 1; k < n; ++k)
        EXPECT_LT (std::abs (transform->buffer()[k]), 1e-4f) << "bin " << k;
}

// The parameter is the inverse flag: false runs the forward transform, true the inverse.
class FftDirection : public ::testing::TestWithParam<bool>
{
};

TEST_P (FftDirection, AgreesWithADirectDft)
{
    const bool inverse = GetParam();
    const auto input = randomFrame (11, false);
    const auto transform = makeTransform();
    load (*transform, input);
    transform->fftInPlace (inverse);

    const double sign = inverse ? 1.0 : -1.0;
    std::vector<std::complex<float>> expected (n);
    for (int k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        for (int t = 0; t < n; ++t)
        {
            // Taking k * t modulo n drops whole turns and keeps the angle below one turn, where
            // sine and cosine lose little precision. The largest product, 2047 * 2047, is about
            // 4.2 million and fits even a 32-bit long.
            const double angle = sign * 2.0 * pi * static_cast<double> ((static_cast<long> (k) * t) % n) / n;
            sum += std::complex<double> (input[static_cast<std::size_t> (t)]) * std::polar (1.0, angle);
        }
        expected[static_cast<std::size_t> (k)] = std::complex<float> (sum);
    }

    // Bins are about 37 in size here; float rounding over 11 stages stays far below this.
    EXPECT_LT (maxDistance (transform->buffer(), expected), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (ForwardAndInverse, FftDirection, ::testing::Bool());

/** Every vector width the transform can run at, in either direction. */
class FftKernel : public AtEveryWidth<std::tuple<SimdLevel, bool>>
{
};

TEST_P (FftKernel, IsBitIdenticalToTheDefiningButterflyOrder)
{
    const auto [level, inverse] = GetParam();

    const auto transform = std::make_unique<Transform> (level);
    // If the transform ran at another width than the one requested, the test would pass or fail
    // under the wrong name, so it stops here.
    ASSERT_EQ (transform->simdLevel(), level);

    // Random data, extreme magnitudes, subnormals, signed zeros and non-finite values all
    // have to come out of the same operations in the same order (NaN signs carry no meaning).
    auto input = randomFrame (15, false);
    input[3] = { -0.0f, 0.0f };
    input[700] = { 1e30f, -1e-30f };
    input[701] = { 0.0f, -0.0f };
    input[1500] = { std::numeric_limits<float>::denorm_min(), -1e-39f };
    // The non-finite values get a frame of their own. Each output bin depends on every input
    // sample, so a single NaN reaches the whole spectrum and would mask any difference in the
    // finite results.
    auto special = input;
    special[1000] = { std::numeric_limits<float>::infinity(), 1.0f };
    special[1001] = { 0.0f, std::numeric_limits<float>::quiet_NaN() };
    const std::vector<std::complex<float>> silence (n);

    for (const auto& frame : { input, special, silence })
    {
        // The reference works in place, so it gets a copy and the untouched frame can still be
        // loaded into the transform under test.
        auto expected = frame;
        referenceFft (expected, *transform, inverse);
        load (*transform, frame);
        transform->fftInPlace (inverse);
        for (int k = 0; k < n; ++k)
        {
            const auto e = expected[static_cast<std::size_t> (k)];
            const auto a = transform->buffer()[k];
            ASSERT_TRUE (sameValue (a.real(), e.real()) && sameValue (a.imag(), e.imag()))
                << "bin " << k << ": " << a << " vs " << e;
        }
    }
}

// Combine pairs each width with both directions. The name joins the two parts, which keeps it
// unique, as googletest requires within a suite.
INSTANTIATE_TEST_SUITE_P (EveryWidth, FftKernel,
                          ::testing::Combine (everySimdLevel, ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<FftKernel::ParamType>& test) {
                              return std::string (simdLevelName (std::get<0> (test.param)))
                                     + (std::get<1> (test.param) ? "Inverse" : "Forward");
                          });

// Neither direction divides by the size, so the round trip returns 2048 times the input.
// Multiplying by a power of two is exact in float, so the tolerance only has to cover the rounding
// of the two transforms. The second call reads the spectrum the first one left in the buffer.
TEST (Fft, ForwardThenInverseScalesByTheSize)
{
    const auto input = randomFrame (12, false);
    const auto transform = makeTransform();
    load (*transform, input);
    transform->fftInPlace (false);
    transform->fftInPlace (true);

    std::vector<std::complex<float>> scaled (input);
    for (auto& v : scaled)
        v *= 2048.0f;

    EXPECT_LT (maxDistance (transform->buffer(), scaled), 2e-3f);
}

TEST (Fft, RealFrameHasAConjugateSymmetricSpectrum)
{
    const auto transform = makeTransform();
    load (*transform, randomFrame (13, true));
    transform->fftInPlace (false);

    // Bins 0 and 1024 are their own mirror images, so conjugate symmetry leaves them no imaginary
    // part. The loop pairs the rest, from 1 with 2047 to 1023 with 1025.
    EXPECT_NEAR (transform->buffer()[0].imag(), 0.0f, 1e-4f);
    EXPECT_NEAR (transform->buffer()[n / 2].imag(), 0.0f, 1e-4f);
    for (int k = 1; k < n / 2; ++k)
        EXPECT_LT (std::abs (transform->buffer()[n - k] - std::conj (transform->buffer()[k])), 1e-4f) << "bin " << k;
}

TEST (Fft, HalfFrameRotationNegatesOddBins)
{
    const auto frame = randomFrame (14, true);
    std::vector<std::complex<float>> rotated (n);
    // Swaps the halves of the frame: sample 1024 moves to position 0 and sample 0 to position
    // 1024. A shift by half the length multiplies bin k by exp(i pi k), which changes the sign of
    // odd bins only.
    for (int i = 0; i < n; ++i)
        rotated[static_cast<std::size_t> (i)] = frame[static_cast<std::size_t> ((i + n / 2) % n)];

    const auto transform = makeTransform();
    load (*transform, frame);
    transform->fftInPlace (false);
    // The spectrum is copied out because loading the rotated frame overwrites the buffer.
    std::vector<std::complex<float>> centred (transform->buffer(), transform->buffer() + n);
    for (int k = 1; k < n; k += 2)
        centred[static_cast<std::size_t> (k)] = -centred[static_cast<std::size_t> (k)];

    load (*transform, rotated);
    transform->fftInPlace (false);
    EXPECT_LT (maxDistance (transform->buffer(), centred), 1e-4f);
}
} // namespace
