/** Display levels: the band table, and the loudest bin of each band on a -84..0 dB scale. */

#include "EngineTestSupport.h"

#include "engine/DisplayLevels.h"

#include <array>
#include <utility>

using namespace engine_test;

namespace
{
// Checks the band layout and the level arithmetic by writing chosen bins into a spectrum and
// reading the bands back. The level tests fill a Display, pass it to levelsOf, which runs the live
// and the held computation and returns one level per band, and then look at the bands that matter.
// Neighbouring bands overlap, so one bin can raise two levels; the sine and NaN tests therefore
// find their band by the bins it holds, through bandWithOnly. Each test builds its own object on
// the heap, so no state passes between them.
constexpr int bands = numBands;
/** A band starts right above this bin, so its upper neighbour can be seen alone. */
constexpr int sineBin = 349;

/** A bin-centred sine of the given amplitude in centred form: the Hann main lobe has
    magnitude 512 per unit amplitude at the centre and half that on either side. */
void placeSine (HalfSpectrum& channel, float amplitude)
{
    // With amplitude 1 in both channels the centre bin has a power of 2 * 512^2 = 524288, which is
    // 0 dB on this scale. Only these three bins are written; whatever a test put elsewhere in the
    // channel stays.
    channel[sineBin - 1] = { -256.0f * amplitude, 0.0f };
    channel[sineBin] = { 512.0f * amplitude, 0.0f };
    channel[sineBin + 1] = { -256.0f * amplitude, 0.0f };
}

/** The levels and a stereo spectrum to compute them from, silent to begin with. */
struct Display
{
    DisplayLevels levels;
    StereoSpectrum spectrum {};
};

/** Each of the two traces, computed from the same spectrum, must read the same. */
std::vector<float> levelsOf (Display& display)
{
    std::vector<float> live, held;
    // The two traces start from different nonzero values, so a band that either computation failed
    // to overwrite would show up as a mismatch below.
    for (int k = 0; k < bands; ++k)
        display.levels.store (k, 0.5f, 0.25f);

    display.levels.computeLiveLevels (display.spectrum);
    display.levels.computeHeldLevels (display.spectrum);

    for (int k = 0; k < bands; ++k)
    {
        live.push_back (display.levels.liveLevel (k));
        held.push_back (display.levels.heldLevel (k));
    }

    // The comparison is exact, and a NaN level fails it too, because NaN is not equal to itself.
    EXPECT_EQ (live, held);
    return live;
}

bool contains (const DisplayLevels& levels, int band, int bin)
{
    // The end is exclusive: band 0 is { 1, 3 }, so bins 1 and 2 are inside and bin 3 is not.
    return levels.firstBin (band) <= bin && bin < levels.endBin (band);
}

int bandWithOnly (const DisplayLevels& levels, int bin, int excluded)
{
    // The lowest matching band wins. Bands 92 and 93 are { 329, 352 } and { 350, 375 }, so bin 350
    // without bin 349 gives 93, while bin 349 gives 92. Passing -1 as the excluded bin rules
    // nothing out, since bands start at bin 1 or later.
    for (int k = 0; k < bands; ++k)
        if (contains (levels, k, bin) && ! contains (levels, k, excluded))
            return k;
    return -1;
}

/** bandStart and bandEnd (exclusive) of the 110 display bands. */
// clang-format off
constexpr std::array<std::pair<int, int>, numBands> expectedBands { {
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
// clang-format on

TEST (DisplayBands, TableCoversBinOneToNyquistInElevenBandsPerOctave)
{
    const auto display = std::make_unique<DisplayLevels>();

    // Band k spans 2^(k / 11) to 2^((k + 1) / 11) in bins, widened to the whole bins around it.
    // Band 93 runs from 350.8 to 373.6, so it holds bins 350 to 374 and its exclusive end is 375.
    // The array has numBands entries: a surplus row would not compile, and a missing one would
    // read { 0, 0 } and fail here.
    for (int k = 0; k < numBands; ++k)
    {
        EXPECT_EQ (display->firstBin (k), expectedBands[static_cast<std::size_t> (k)].first) << "band " << k;
        EXPECT_EQ (display->endBin (k), expectedBands[static_cast<std::size_t> (k)].second) << "band " << k;
    }
}

TEST (DisplayLevels, StartAndClearAtZero)
{
    const auto display = std::make_unique<Display>();
    const auto readAll = [&display] {
        std::vector<float> all;
        for (int k = 0; k < bands; ++k)
        {
            all.push_back (display->levels.liveLevel (k));
            all.push_back (display->levels.heldLevel (k));
        }
        return all;
    };

    // Read before anything is stored, so this checks the state left by construction alone.
    EXPECT_EQ (readAll(), std::vector<float> (2 * bands, 0.0f));
    for (int k = 0; k < bands; ++k)
        display->levels.store (k, 0.7f, 0.9f);
    // Both traces are nonzero in every band at this point, so the zeros read next can only come
    // from clear.
    display->levels.clear();
    EXPECT_EQ (readAll(), std::vector<float> (2 * bands, 0.0f));
}

TEST (DisplayLevels, SilenceReadsZeroEverywhere)
{
    const auto display = std::make_unique<Display>();
    // Zero power has no finite decibel value, yet the level must be exactly 0, not merely close to
    // it.
    EXPECT_EQ (levelsOf (*display), std::vector<float> (bands, 0.0f));
}

TEST (DisplayLevels, FirstElevenBandsShareTheirBins)
{
    const auto display = std::make_unique<Display>();
    std::mt19937 rng (51);
    // Each component stays below 300, so a bin's power over both channels stays below 4 * 300^2 =
    // 360000, under the 524288 of full scale. The levels are thus not clamped to 1, and their
    // equality means something.
    std::uniform_real_distribution<float> magnitude (0.0f, 300.0f);
    for (auto& channel : display->spectrum)
        for (auto& v : channel)
            v = { magnitude (rng), magnitude (rng) };

    const auto levels = levelsOf (*display);
    // Bands 0 to 10 all have the range { 1, 3 }, so they take their maximum over the same two bins
    // and must agree exactly.
    for (int k = 1; k < 11; ++k)
        EXPECT_EQ (levels[static_cast<std::size_t> (k)], levels[0]) << "band " << k;
    // Rules out that the bands agree only because they are all zero.
    EXPECT_GT (levels[0], 0.0f);
}

struct SineCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    float leftAmplitude, rightAmplitude;
    // The bin whose level is checked: sineBin itself or its upper neighbour.
    int bin;
    float level;
};

class SineLevels : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (SineLevels, ReadOnTheDecibelScale)
{
    const auto c = GetParam();
    const auto display = std::make_unique<Display>();
    placeSine (display->spectrum[0], c.leftAmplitude);
    placeSine (display->spectrum[1], c.rightAmplitude);

    const auto levels = levelsOf (*display);
    const auto& table = display->levels;
    // The neighbour has half the magnitude, so it can only be read in a band without the louder
    // centre bin: 93 for bin 350, against 92 for the sine itself.
    const int band = c.bin == sineBin ? bandWithOnly (table, sineBin, -1) : bandWithOnly (table, c.bin, sineBin);
    // A band of -1 would turn into a huge index below, so the test has to stop here.
    ASSERT_GE (band, 0);
    EXPECT_NEAR (levels[static_cast<std::size_t> (band)], c.level, 1e-6f);

    for (int k = 0; k < bands; ++k)
    {
        EXPECT_GE (levels[static_cast<std::size_t> (k)], 0.0f);
        EXPECT_LE (levels[static_cast<std::size_t> (k)], 1.0f);
        // Only bands 92 and 93 touch bins 348 to 350; the other 108 must read exactly 0.
        if (! contains (table, k, sineBin - 1) && ! contains (table, k, sineBin)
            && ! contains (table, k, sineBin + 1))
        {
            EXPECT_EQ (levels[static_cast<std::size_t> (k)], 0.0f) << "band " << k;
        }
    }
}

// A level is (dB + 84) / 84, limited to 0..1. One channel alone has half the power, -3.01 dB,
// hence 80.99 / 84 = 0.964163. The neighbour bin has a quarter of the power, -6.02 dB, hence
// 0.928326. Amplitude 4 is 12 dB over full scale and clamps to 1. An amplitude of 6.3095734e-5 is
// -84 dB, and the factor 0.99 puts it just below the bottom of the scale.
INSTANTIATE_TEST_SUITE_P (
    Cases, SineLevels,
    ::testing::Values (SineCase { "UnitBothChannels", 1.0f, 1.0f, sineBin, 1.0f },
                       SineCase { "UnitLeftOnly", 1.0f, 0.0f, sineBin, 0.964163f },
                       SineCase { "UnitRightOnly", 0.0f, 1.0f, sineBin, 0.964163f },
                       SineCase { "NeighbourBinOnly", 1.0f, 1.0f, sineBin + 1, 0.928326f },
                       SineCase { "LouderClampsAtOne", 4.0f, 4.0f, sineBin, 1.0f },
                       SineCase { "At84dBDown", 0.99f * 6.3095734e-5f, 0.99f * 6.3095734e-5f, sineBin, 0.0f }),
    [] (const auto& instance) { return std::string (instance.param.name); });

TEST (DisplayLevels, NanNeverRaisesALevelAndInfinityReadsOne)
{
    const auto display = std::make_unique<Display>();
    const auto& table = display->levels;
    auto& spectrum = display->spectrum;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    spectrum[0][100] = { nan, 0.0f };
    const int nanBand = bandWithOnly (table, 100, -1);
    EXPECT_EQ (levelsOf (*display)[static_cast<std::size_t> (nanBand)], 0.0f);

    // NaN after the loud bin within a band: the loud bin's level stands.
    placeSine (spectrum[0], 1.0f);
    placeSine (spectrum[1], 1.0f);
    // Replaces the right channel's side lobe, while the left channel still has a finite value in
    // the same bin.
    spectrum[1][sineBin + 1] = { 0.0f, nan };
    const int sineBand = bandWithOnly (table, sineBin, -1);
    // The NaN tests the running maximum only if it shares the band with the loud bin.
    ASSERT_TRUE (contains (table, sineBand, sineBin + 1));
    EXPECT_NEAR (levelsOf (*display)[static_cast<std::size_t> (sineBand)], 1.0f, 1e-6f);

    // Overwrites the earlier NaN, so the same band now goes from 0 to the top of the scale.
    spectrum[0][100] = { inf, 0.0f };
    EXPECT_EQ (levelsOf (*display)[static_cast<std::size_t> (nanBand)], 1.0f);
}
} // namespace
