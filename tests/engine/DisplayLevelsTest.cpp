/** Display levels: the loudest bin of each band on a -84..0 dB scale. */

#include "EngineTestSupport.h"

using namespace engine_test;

namespace
{
using Complex = std::complex<float>;
constexpr int bands = FreezeEngine::numBands;
/** A band starts right above this bin, so its upper neighbour can be seen alone. */
constexpr int sineBin = 349;

/** A bin-centred sine of the given amplitude in centred form: the Hann main lobe has
    magnitude 512 per unit amplitude at the centre and half that on either side. */
void placeSine (Complex (&channel)[FreezeEngine::numBins], float amplitude)
{
    channel[sineBin - 1] = { -256.0f * amplitude, 0.0f };
    channel[sineBin] = { 512.0f * amplitude, 0.0f };
    channel[sineBin + 1] = { -256.0f * amplitude, 0.0f };
}

void clearSpectrum (FreezeEngine& engine)
{
    for (auto& channel : engine.liveSpectrum)
        std::fill (std::begin (channel), std::end (channel), Complex {});
}

std::vector<float> levelsOf (FreezeEngine& engine)
{
    for (auto& level : engine.liveLevels)
        level.store (0.5f);
    engine.computeLevels (engine.liveSpectrum, engine.liveLevels);

    std::vector<float> levels;
    for (const auto& level : engine.liveLevels)
        levels.push_back (level.load());
    return levels;
}

bool contains (const FreezeEngine& engine, int band, int bin)
{
    return engine.bandStart[band] <= bin && bin < engine.bandEnd[band];
}

int bandWithOnly (const FreezeEngine& engine, int bin, int excluded)
{
    for (int k = 0; k < bands; ++k)
        if (contains (engine, k, bin) && ! contains (engine, k, excluded))
            return k;
    return -1;
}

TEST (DisplayLevels, SilenceReadsZeroEverywhere)
{
    const auto engine = std::make_unique<FreezeEngine>();
    clearSpectrum (*engine);
    EXPECT_EQ (levelsOf (*engine), std::vector<float> (bands, 0.0f));
}

TEST (DisplayLevels, FirstElevenBandsShareTheirBins)
{
    const auto engine = std::make_unique<FreezeEngine>();
    std::mt19937 rng (51);
    std::uniform_real_distribution<float> magnitude (0.0f, 300.0f);
    for (auto& channel : engine->liveSpectrum)
        for (auto& v : channel)
            v = { magnitude (rng), magnitude (rng) };

    const auto levels = levelsOf (*engine);
    for (int k = 1; k < 11; ++k)
        EXPECT_EQ (levels[static_cast<std::size_t> (k)], levels[0]) << "band " << k;
    EXPECT_GT (levels[0], 0.0f);
}

struct SineCase
{
    const char* name;
    float leftAmplitude, rightAmplitude;
    int bin;
    float level;
};

class SineLevels : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (SineLevels, ReadOnTheDecibelScale)
{
    const auto c = GetParam();
    const auto engine = std::make_unique<FreezeEngine>();
    clearSpectrum (*engine);
    placeSine (engine->liveSpectrum[0], c.leftAmplitude);
    placeSine (engine->liveSpectrum[1], c.rightAmplitude);

    const auto levels = levelsOf (*engine);
    const int band = c.bin == sineBin ? bandWithOnly (*engine, sineBin, -1) : bandWithOnly (*engine, c.bin, sineBin);
    ASSERT_GE (band, 0);
    EXPECT_NEAR (levels[static_cast<std::size_t> (band)], c.level, 1e-6f);

    for (int k = 0; k < bands; ++k)
    {
        EXPECT_GE (levels[static_cast<std::size_t> (k)], 0.0f);
        EXPECT_LE (levels[static_cast<std::size_t> (k)], 1.0f);
        if (! contains (*engine, k, sineBin - 1) && ! contains (*engine, k, sineBin)
            && ! contains (*engine, k, sineBin + 1))
        {
            EXPECT_EQ (levels[static_cast<std::size_t> (k)], 0.0f) << "band " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, SineLevels,
    ::testing::Values (SineCase { "UnitBothChannels", 1.0f, 1.0f, sineBin, 1.0f },
                       SineCase { "UnitLeftOnly", 1.0f, 0.0f, sineBin, 0.964163f },
                       SineCase { "UnitRightOnly", 0.0f, 1.0f, sineBin, 0.964163f },
                       SineCase { "NeighbourBinOnly", 1.0f, 1.0f, sineBin + 1, 0.928326f },
                       SineCase { "LouderClampsAtOne", 4.0f, 4.0f, sineBin, 1.0f },
                       SineCase { "At84dBDown", 0.99f * 6.3095734e-5f, 0.99f * 6.3095734e-5f, sineBin, 0.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DisplayLevels, NanNeverRaisesALevelAndInfinityReadsOne)
{
    const auto engine = std::make_unique<FreezeEngine>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    clearSpectrum (*engine);
    engine->liveSpectrum[0][100] = { nan, 0.0f };
    const int nanBand = bandWithOnly (*engine, 100, -1);
    EXPECT_EQ (levelsOf (*engine)[static_cast<std::size_t> (nanBand)], 0.0f);

    // NaN after the loud bin within a band: the loud bin's level stands.
    placeSine (engine->liveSpectrum[0], 1.0f);
    placeSine (engine->liveSpectrum[1], 1.0f);
    engine->liveSpectrum[1][sineBin + 1] = { 0.0f, nan };
    const int sineBand = bandWithOnly (*engine, sineBin, -1);
    ASSERT_TRUE (contains (*engine, sineBand, sineBin + 1));
    EXPECT_NEAR (levelsOf (*engine)[static_cast<std::size_t> (sineBand)], 1.0f, 1e-6f);

    engine->liveSpectrum[0][100] = { inf, 0.0f };
    EXPECT_EQ (levelsOf (*engine)[static_cast<std::size_t> (nanBand)], 1.0f);
}

TEST (DisplayLevels, StreamedUnitSineReadsFullScale)
{
    struct Case
    {
        float left, right, level;
    };

    for (const auto c : { Case { 1.0f, 1.0f, 1.0f }, Case { 1.0f, 0.0f, 0.964163f } })
    {
        const auto engine = makeEngine();
        auto signal = sine (4096, sineBin);
        for (auto& v : signal.left)
            v *= c.left;
        for (auto& v : signal.right)
            v *= c.right;
        stream (*engine, signal, 512);

        const int band = bandWithOnly (*engine, sineBin, -1);
        EXPECT_NEAR (engine->liveLevels[band].load(), c.level, 1e-5f) << "left " << c.left << ", right " << c.right;
    }
}

std::vector<float> heldLevels (const FreezeEngine& engine)
{
    std::vector<float> levels;
    for (const auto& level : engine.heldLevels)
        levels.push_back (level.load());
    return levels;
}

TEST (DisplayLevels, HeldLevelsFollowOnlyWhatIsHeld)
{
    const auto engine = makeEngine();
    auto first = noise (8192, 52);
    stream (*engine, first, 512);
    EXPECT_EQ (heldLevels (*engine), std::vector<float> (bands, 0.0f)) << "nothing held yet";

    auto held = noise (4096, 53);
    stream (*engine, held, 512, { 1.0f, 0.0f, 0.0f, 1.0f });
    ASSERT_EQ (engine->heldAmount, 1.0f);
    const auto whileHolding = heldLevels (*engine);
    EXPECT_NE (whileHolding, std::vector<float> (bands, 0.0f));

    while (engine->status.load() != Ready)
        streamSilence (*engine, FreezeEngine::hopSize);
    const auto released = heldLevels (*engine);

    auto after = noise (8192, 54);
    stream (*engine, after, 512);
    EXPECT_EQ (heldLevels (*engine), released) << "kept once the crossfade is back at 0";

    engine->reset (48000.0, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ (heldLevels (*engine), std::vector<float> (bands, 0.0f));
}
} // namespace
