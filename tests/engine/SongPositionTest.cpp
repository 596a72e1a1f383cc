// The engine following a host's song position: a held sound through jumps, and positions at the
// ends of their type.
#include "EngineTestSupport.h"

#include <algorithm>
#include <functional>
#include <limits>

using namespace engine_test;

namespace
{
constexpr int blockSize = 512;
constexpr int captureBlock = 8;
constexpr int holdBlocks = 24;
constexpr int playBlocks = 3000;

/** A chord spread over the spectrum, partials off the bins' centres, different in each channel. */
void fillChord (float* left, float* right, std::int64_t start)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const auto t = static_cast<double> (start + i);
        const auto at = [t] (double bin) { return std::sin (2.0 * pi * bin * t / 2048.0); };
        left[i] = static_cast<float> (0.3 * at (23.3) + 0.2 * at (71.6) + 0.1 * at (190.2) + 0.05 * at (410.7));
        right[i] = static_cast<float> (0.3 * at (29.8) + 0.2 * at (88.4) + 0.1 * at (150.9) + 0.05 * at (515.1));
    }
}

/** Where the host says block n starts, given where a plain play would have it. */
using Positions = std::function<std::int64_t (int block, std::int64_t previous)>;

/** Each block's RMS over both channels while the engine holds the chord, captured in the same
    way every time, as the host places the blocks after the capture. */
std::vector<float> heldBlockLevels (const Positions& placeBlock)
{
    ScopedFlushDenormals ftz;
    const auto engine = makeEngine();
    const Params playing { 1.0f, 0.0f, 7.0f, 0.0f };
    const Params holding { 1.0f, 0.0f, 7.0f, 1.0f };
    std::vector<float> left (blockSize), right (blockSize), levels;
    std::int64_t at = 0;

    for (int n = 0; n < holdBlocks + playBlocks; ++n)
    {
        if (n >= holdBlocks)
            at = placeBlock (n - holdBlocks, at);

        fillChord (left.data(), right.data(), at);
        engine->processBlock (left.data(), right.data(), blockSize, n >= captureBlock ? holding : playing,
                              SongPosition::playingAt (at));

        double sum = 0.0;

        for (int i = 0; i < blockSize; ++i)
            sum += static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i];

        if (n >= holdBlocks)
            levels.push_back (static_cast<float> (std::sqrt (sum / (2 * blockSize))));

        at += blockSize;
    }

    EXPECT_EQ (engine->status(), EngineStatus::Holding);
    return levels;
}

/** A deterministic stream of jumps, none of them a whole number of hops. */
std::int64_t jumpFrom (std::int64_t at, int block)
{
    const auto step = static_cast<std::int64_t> ((static_cast<std::uint32_t> (block) * 2654435761u) % 40000u);
    return at + (block % 2 == 0 ? step + 37 : -step - 91);
}

struct Jumps
{
    const char* name;
    Positions place;
};

const Jumps jumpCases[] = {
    { "EveryBlock", [] (int block, std::int64_t at) { return jumpFrom (at, block); } },
    { "EverySeventhBlock", [] (int block, std::int64_t at) { return block % 7 == 6 ? jumpFrom (at, block) : at; } },
    { "EveryThirdBlockForward", [] (int block, std::int64_t at) { return block % 3 == 2 ? at + 1000 + block : at; } },
    { "ALoopBackBy24000EveryFiftiethBlock", [] (int block, std::int64_t at) { return block % 50 == 49 ? at - 24000 : at; } },
    { "ALoopOfAnOddLength", [] (int block, std::int64_t at) { return block % 13 == 12 ? at - 6553 : at; } },
};

class HeldThroughJumps : public ::testing::TestWithParam<Jumps>
{
};
} // namespace

// A held sound does not depend on where the song is: through jumps, every block plays at the
// level of the same hold played straight through.
TEST_P (HeldThroughJumps, EveryBlockKeepsTheLevelOfTheUninterruptedHold)
{
    const auto straight = heldBlockLevels ([] (int, std::int64_t at) { return at; });
    const auto jumping = heldBlockLevels (GetParam().place);

    // Each hop advances the held phases by the samples since the one before, so after a jump the
    // hold sounds as it would have at the same time without one; the blocks that play out the
    // frames from before the jump overlap both, and keep the level too.
    const float oneDecibel = std::pow (10.0f, 1.0f / 20.0f);

    for (std::size_t n = 0; n < jumping.size(); ++n)
    {
        ASSERT_GT (straight[n], 0.1f) << "block " << n;
        ASSERT_LE (jumping[n], straight[n] * oneDecibel) << "block " << n;
        ASSERT_GE (jumping[n], straight[n] / oneDecibel) << "block " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Jumps, HeldThroughJumps, ::testing::ValuesIn (jumpCases),
                          [] (const ::testing::TestParamInfo<Jumps>& test) { return std::string (test.param.name); });

// A freeze armed before the input ring is full, at the start of a stream or just before a jump,
// captures a frame whose phase steps are measured against a whole analysis: a held sine stays at
// its level for good instead of beating.
TEST (HeldThroughJumps, ACaptureRightAfterAStartOrAJumpHoldsASineSteady)
{
    constexpr double bin = 23.3;
    const float sineLevel = 0.3f / std::sqrt (2.0f);
    const float oneDecibel = std::pow (10.0f, 1.0f / 20.0f);

    for (const int jumpAt : { -1, 3 })
    {
        ScopedFlushDenormals ftz;
        const auto engine = makeEngine();
        std::vector<float> left (blockSize), right (blockSize);
        std::int64_t at = 0;

        for (int n = 0; n < playBlocks; ++n)
        {
            if (n == jumpAt)
                at += 100003;

            for (int i = 0; i < blockSize; ++i)
                left[i] = right[i] = static_cast<float> (0.3 * std::sin (2.0 * pi * bin * static_cast<double> (at + i) / 2048.0));

            engine->processBlock (left.data(), right.data(), blockSize, { 1.0f, 0.0f, 0.0f, 1.0f }, SongPosition::playingAt (at));
            at += blockSize;

            if (n < 12)
                continue;

            double sum = 0.0;

            for (int i = 0; i < blockSize; ++i)
                sum += static_cast<double> (left[i]) * left[i];

            const auto level = static_cast<float> (std::sqrt (sum / blockSize));
            ASSERT_LE (level, sineLevel * oneDecibel) << "block " << n << ", jump at " << jumpAt;
            ASSERT_GE (level, sineLevel / oneDecibel) << "block " << n << ", jump at " << jumpAt;
        }
    }
}

// Positions anywhere in the type, up to its last sample, are followed without overflow (the
// undefined behaviour sanitizer checks that) and play finite audio.
TEST (SongPositionEdges, PositionsAtTheEndsOfTheTypePlayAndHold)
{
    constexpr auto last = std::numeric_limits<std::int64_t>::max();
    constexpr auto first = std::numeric_limits<std::int64_t>::min();
    const std::int64_t starts[] = { last, last - 1, last - blockSize / 2, last - 3 * blockSize, first, first + 1, -1 };

    for (const auto start : starts)
    {
        ScopedFlushDenormals ftz;
        const auto engine = makeEngine();
        std::vector<float> left (blockSize), right (blockSize);
        auto at = start;

        for (int n = 0; n < 40; ++n)
        {
            fillChord (left.data(), right.data(), n * blockSize);
            const Params p { 1.0f, 0.0f, 0.0f, n >= 8 ? 1.0f : 0.0f };
            engine->processBlock (left.data(), right.data(), blockSize, p, SongPosition::playingAt (at));
            at = SongPosition::playingAt (at).advancedBy (blockSize).sample;

            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << start;
        }

        EXPECT_EQ (engine->status(), EngineStatus::Holding) << start;
    }

    EXPECT_EQ (SongPosition::playingAt (last - 10).advancedBy (blockSize).sample, last);
    EXPECT_EQ (SongPosition::playingAt (first).advancedBy (blockSize).sample, first + blockSize);
}
