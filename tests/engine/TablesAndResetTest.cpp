/** Construction tables (window, twiddles, permutation, display bands) and reset. */

#include "EngineTestSupport.h"

#include <array>
#include <utility>

using namespace engine_test;

namespace
{
// A Hann window of period 2048 takes the value 0.5 - 0.5 cos(2 pi i / 2048) at index i, so the
// quarter points 0, 512, 1024 and 1536 fall on 0, 0.5, 1 and 0.5. A window with period 2047 would
// have its peak between two entries and miss 1 at index 1024.
TEST (TransformTables, WindowIsPeriodicHann)
{
    const auto engine = std::make_unique<FreezeEngine>();

    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 512, 0.5f }, { 1024, 1.0f }, { 1536, 0.5f } };
    for (const auto& [index, expected] : cases)
        EXPECT_TRUE (withinUlps (engine->window[index], expected)) << "index " << index;

    // Near zero the curve is close to (pi i / 2048) squared, about 2.353e-6 at index 1. The
    // difference 1 - cos keeps few significant bits there, which is why the tolerance is absolute
    // and about one part in 2000.
    EXPECT_NEAR (engine->window[1], 2.354e-6f, 0.001e-6f);
    EXPECT_EQ (engine->window[1], engine->window[2047]);

    // Index 0 is left out because its mirror would be entry 2048, one past the end of the table.
    for (int i = 1; i < FreezeEngine::frameSize; ++i)
        EXPECT_NEAR (engine->window[i], engine->window[FreezeEngine::frameSize - i], 5e-7f) << "index " << i;
}

TEST (TransformTables, TwiddlesRunClockwiseOverTheUpperHalfCircle)
{
    const auto engine = std::make_unique<FreezeEngine>();

    EXPECT_EQ (engine->twiddles[0], std::complex<float> (1.0f, 0.0f));
    EXPECT_TRUE (withinUlps (engine->twiddles[256].real(), 0.70710677f, 2));
    EXPECT_TRUE (withinUlps (engine->twiddles[256].imag(), -0.70710677f, 2));

    // Twiddle 0 is exactly 1 with no negative imaginary part, so the half circle below the real
    // axis starts at j = 1.
    for (int j = 1; j < FreezeEngine::frameSize / 2; ++j)
    {
        EXPECT_LT (engine->twiddles[j].imag(), 0.0f) << "twiddle " << j;
        EXPECT_NEAR (std::abs (engine->twiddles[j]), 1.0f, 1.2e-7f) << "twiddle " << j;
    }
}

TEST (TransformTables, BitReverseReversesElevenBits)
{
    const auto engine = std::make_unique<FreezeEngine>();

    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1024 }, { 2, 512 }, { 3, 1536 }, { 2047, 2047 } };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ (engine->bitReverse[index], expected) << "index " << index;

    for (int i = 0; i < FreezeEngine::frameSize; ++i)
    {
        int reversed = 0;
        // Bit b of the index moves to bit 10 - b. For i = 3, bits 0 and 1 become bits 10 and 9,
        // which gives 1024 + 512 = 1536.
        for (int b = 0; b < 11; ++b)
            reversed |= ((i >> b) & 1) << (10 - b);

        EXPECT_EQ (engine->bitReverse[i], reversed) << "index " << i;
        // The permutation is its own inverse, which is what lets a transform apply it in place by
        // swapping pairs.
        EXPECT_EQ (engine->bitReverse[engine->bitReverse[i]], i) << "index " << i;
    }
}

/** bandStart and bandEnd (exclusive) of the 110 display bands. */
constexpr std::array<std::pair<int, int>, FreezeEngine::numBands> expectedBands { {
    { 1, 3 }, { 1, 3 }, { 1, 3 }, { 1, 3 }, { 1, 3 },
    { 1, 3 }, { 1, 3 }, { 1, 3 }, { 1, 3 }, { 1, 3 },
    { 1, 3 }, { 2, 4 }, { 2, 4 }, { 2, 4 }, { 2, 4 },
    { 2, 4 }, { 2, 4 }, { 2, 5 }, { 3, 5 }, { 3, 5 },
    { 3, 5 }, { 3, 5 }, { 4, 6 }, { 4, 6 }, { 4, 6 },
    { 4, 7 }, { 5, 7 }, { 5, 7 }, { 5, 8 }, { 6, 8 },
    { 6, 9 }, { 7, 9 }, { 7, 10 }, { 8, 10 }, { 8, 11 },
    { 9, 11 }, { 9, 12 }, { 10, 12 }, { 10, 13 }, { 11, 14 },
    { 12, 15 }, { 13, 16 }, { 14, 17 }, { 15, 17 }, { 16, 19 },
    { 17, 20 }, { 18, 21 }, { 19, 22 }, { 20, 23 }, { 21, 25 },
    { 23, 26 }, { 24, 28 }, { 26, 30 }, { 28, 32 }, { 30, 33 },
    { 32, 36 }, { 34, 38 }, { 36, 40 }, { 38, 43 }, { 41, 45 },
    { 43, 48 }, { 46, 51 }, { 49, 54 }, { 52, 58 }, { 56, 62 },
    { 60, 66 }, { 64, 70 }, { 68, 74 }, { 72, 79 }, { 77, 84 },
    { 82, 89 }, { 87, 95 }, { 93, 101 }, { 99, 107 }, { 105, 114 },
    { 112, 122 }, { 120, 129 }, { 127, 138 }, { 136, 147 }, { 145, 156 },
    { 154, 166 }, { 164, 177 }, { 175, 188 }, { 186, 200 }, { 198, 213 },
    { 211, 227 }, { 225, 242 }, { 240, 258 }, { 256, 274 }, { 272, 292 },
    { 290, 311 }, { 309, 331 }, { 329, 352 }, { 350, 375 }, { 373, 399 },
    { 397, 425 }, { 423, 453 }, { 451, 482 }, { 480, 513 }, { 511, 547 },
    { 545, 582 }, { 580, 620 }, { 618, 660 }, { 658, 703 }, { 701, 749 },
    { 747, 797 }, { 795, 849 }, { 847, 904 }, { 902, 963 }, { 961, 1025 },
} };

// 110 bands at eleven per octave span ten octaves, from bin 1 to bin 1024. Ends are exclusive, so
// the last one is 1025. Neighbouring bands may share bins: the last two both contain 961 and 962,
// and the first eleven all read bins 1 and 2, because an octave that low has fewer bins than
// bands.
TEST (DisplayBands, TableCoversBinOneToNyquistInElevenBandsPerOctave)
{
    const auto engine = std::make_unique<FreezeEngine>();

    for (int k = 0; k < FreezeEngine::numBands; ++k)
    {
        EXPECT_EQ (engine->bandStart[k], expectedBands[static_cast<std::size_t> (k)].first) << "band " << k;
        EXPECT_EQ (engine->bandEnd[k], expectedBands[static_cast<std::size_t> (k)].second) << "band " << k;
    }
}

// The expected values for one sample rate. heldStep equals 256 / (0.05 * sampleRate), the share of
// a 50 ms crossfade covered by one hop: 0.106667 at 48 kHz. The hop count is 1 / heldStep rounded
// up, so 9.375 becomes 10. The two coefficients fit 1 - exp(-t / tau), with t one sample and tau
// 18 ms for mixCoeff, and t one hop and tau 45 ms for hopCoeff.
struct RateCase
{
    double sampleRate;
    float mixCoeff, hopCoeff, heldStep;
    int hopsForFullCrossfade;
};

class ResetCoefficients : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (ResetCoefficients, MatchTheSampleRate)
{
    const auto c = GetParam();
    const auto engine = makeEngine (c.sampleRate);

    EXPECT_NEAR (engine->mixCoeff, c.mixCoeff, 1e-5f * c.mixCoeff);
    EXPECT_NEAR (engine->hopCoeff, c.hopCoeff, 1e-5f * c.hopCoeff);
    EXPECT_NEAR (engine->heldStep, c.heldStep, 1e-5f * c.heldStep);

    // Engage freeze on silence: the capture hop is the first whose heldAmount rises.
    streamSilence (*engine, FreezeEngine::frameSize, { 1.0f, 0.0f, 0.0f, 1.0f });
    // The loop below counts from the capture hop, so the test stops here if one frame of silence
    // did not lead to a capture.
    ASSERT_EQ (engine->status.load(), Holding);

    // The capture hop has already added one step, so counting starts at one.
    int hops = 1;
    // The limit of 100 ends the loop if heldAmount never reaches 1, and the count then fails the
    // comparison instead of hanging the test.
    while (engine->heldAmount < 1.0f && hops < 100)
    {
        streamSilence (*engine, FreezeEngine::hopSize, { 1.0f, 0.0f, 0.0f, 1.0f });
        ++hops;
    }
    EXPECT_EQ (hops, c.hopsForFullCrossfade);
}

INSTANTIATE_TEST_SUITE_P (CommonRates, ResetCoefficients,
                          ::testing::Values (RateCase { 44100.0, 0.00125897f, 0.121026f, 0.116100f, 9 },
                                             RateCase { 48000.0, 0.00115675f, 0.111765f, 0.106667f, 10 },
                                             RateCase { 96000.0, 0.000578523f, 0.0575376f, 0.0533333f, 19 }));

class ResetBelowOneHertz : public ::testing::TestWithParam<double>
{
};

TEST_P (ResetBelowOneHertz, ActsAsOneHertz)
{
    const auto engine = makeEngine (GetParam());

    EXPECT_EQ (engine->mixCoeff, 1.0f);
    EXPECT_EQ (engine->hopCoeff, 1.0f);
    // 256 / (0.05 * 1) = 5120. One such step goes far past full, so the exact 1.0 expected of
    // heldAmount below also shows that the crossfade is capped.
    EXPECT_EQ (engine->heldStep, 5120.0f);

    streamSilence (*engine, FreezeEngine::frameSize, { 1.0f, 0.0f, 0.0f, 1.0f });
    EXPECT_EQ (engine->heldAmount, 1.0f) << "a crossfade completes in the capture hop";
}

INSTANTIATE_TEST_SUITE_P (Rates, ResetBelowOneHertz,
                          ::testing::Values (1.0, 0.5, 0.0, -1.0, -48000.0, std::nan ("")));

// The engine is first driven away from its initial state with other settings, then reset with new
// ones, so a value left over from before shows up as a mismatch.
TEST (Reset, StartsTheSmoothersAtTheirTargetsAndClearsTheStream)
{
    const auto fresh = std::make_unique<FreezeEngine>();
    const auto engine = makeEngine (44100.0, -5.0f, 0.9f, 1.0f);

    auto input = noise (10000, 7);
    stream (*engine, input, 512, { 0.8f, 0.4f, 2.0f, 1.0f });
    // Without a running crossfade, the later checks for zero and for freeze being off would prove
    // nothing.
    ASSERT_GT (engine->heldAmount, 0.0f);

    engine->reset (48000.0, 3.0f, 0.5f, 0.35f);

    EXPECT_EQ (engine->shiftCurrent, 3.0f);
    EXPECT_EQ (engine->shiftTarget, 3.0f);
    EXPECT_EQ (engine->blurCurrent, 0.5f);
    EXPECT_EQ (engine->blurTarget, 0.5f);
    EXPECT_EQ (engine->mixCurrent, 0.35f);
    EXPECT_EQ (engine->mixTarget, 0.35f);
    EXPECT_EQ (engine->writePos, 0);
    EXPECT_EQ (engine->filled, 0);
    EXPECT_EQ (engine->heldAmount, 0.0f);
    EXPECT_FALSE (engine->freezeOn);
    EXPECT_FALSE (engine->capturePending);
    EXPECT_EQ (engine->status.load(), Ready);

    for (int k = 0; k < FreezeEngine::numBands; ++k)
    {
        EXPECT_EQ (engine->liveLevels[k].load(), 0.0f);
        EXPECT_EQ (engine->heldLevels[k].load(), 0.0f);
    }

    // The tables must match a new engine's byte for byte. sizeof covers a whole table only while
    // these members are arrays; for a pointer it would compare just a few bytes.
    EXPECT_EQ (std::memcmp (engine->window, fresh->window, sizeof fresh->window), 0);
    EXPECT_EQ (std::memcmp (engine->bitReverse, fresh->bitReverse, sizeof fresh->bitReverse), 0);
    EXPECT_EQ (std::memcmp (engine->twiddles, fresh->twiddles, sizeof fresh->twiddles), 0);
    EXPECT_EQ (std::memcmp (engine->bandStart, fresh->bandStart, sizeof fresh->bandStart), 0);
    EXPECT_EQ (std::memcmp (engine->bandEnd, fresh->bandEnd, sizeof fresh->bandEnd), 0);
}

TEST (Construction, LeavesEverythingButTheTablesAtZero)
{
    const auto engine = std::make_unique<FreezeEngine>();

    // heldStep starts at a nonzero value, unlike the two coefficients, and reset replaces it with
    // one that follows the sample rate.
    EXPECT_EQ (engine->heldStep, 0.1f);
    EXPECT_EQ (engine->mixCoeff, 0.0f);
    EXPECT_EQ (engine->hopCoeff, 0.0f);
    EXPECT_EQ (engine->status.load(), Ready);
    EXPECT_EQ (engine->writePos, 0);
    EXPECT_EQ (engine->filled, 0);
    EXPECT_EQ (engine->heldAmount, 0.0f);
    EXPECT_EQ (engine->mixTarget, 0.0f);

    for (int k = 0; k < FreezeEngine::numBands; ++k)
        EXPECT_EQ (engine->liveLevels[k].load(), 0.0f);

    for (int k = 0; k < FreezeEngine::numBins; ++k)
        EXPECT_EQ (engine->heldPhaseStep[k], 0.0f);
}
} // namespace
