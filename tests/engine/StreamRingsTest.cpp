/** The sample stream: positions, hop scheduling, the dry path's delay and the alignment of
    the analysis frame with the overlap-add. */

#include "EngineTestSupport.h"

#include "engine/StreamRings.h"

using namespace engine_test;

namespace
{
constexpr float dry = 0.0f;
constexpr float wet = 1.0f;

/** One stereo sample through the rings; true when a hop falls due after it. */
bool exchange (StreamRings& rings, float& left, float& right, float mix)
{
    return rings.exchange (&left, &right, &mix, 1);
}

/** Streams `count` stereo samples, value (n + 1) on the left and -(n + 1) on the right for
    the n-th sample since `first`, in the longest runs the rings take; returns how many hops
    fell due. */
int push (StreamRings& rings, int first, int count, float mix = dry)
{
    int hops = 0;
    for (int n = first; n < first + count;)
    {
        const int run = std::min (first + count - n, rings.nextRunLength());
        std::vector<float> left, right, mixes (static_cast<std::size_t> (run), mix);
        for (int i = n; i < n + run; ++i)
        {
            left.push_back (static_cast<float> (i + 1));
            right.push_back (-static_cast<float> (i + 1));
        }
        hops += rings.exchange (left.data(), right.data(), mixes.data(), run) ? 1 : 0;
        n += run;
    }
    return hops;
}

TEST (StreamRings, PositionFillAndHopsFollowTheSamples)
{
    const auto rings = std::make_unique<StreamRings>();
    int streamed = 0;

    for (const int total : { 0, 1, 255, 256, 257, 2047, 2048, 2049, 5000, 8192 })
    {
        const int hops = push (*rings, streamed, total - streamed);
        EXPECT_EQ (hops, total / hopSize - streamed / hopSize) << total;
        streamed = total;

        EXPECT_EQ (rings->writePosition(), total % frameSize) << total;
        EXPECT_EQ (rings->samplesFilled(), std::min (total, frameSize)) << total;
        EXPECT_EQ (rings->isFull(), total >= frameSize) << total;
    }
}

TEST (StreamRings, DrySampleLeavesExactlyOneFrameAfterItArrived)
{
    const auto rings = std::make_unique<StreamRings>();
    push (*rings, 0, 700);

    for (int n = 700; n < 3 * frameSize; ++n)
    {
        float left = static_cast<float> (n + 1), right = -static_cast<float> (n + 1);
        exchange (*rings, left, right, dry);
        const float expected = n >= frameSize ? static_cast<float> (n - frameSize + 1) : 0.0f;
        ASSERT_EQ (left, expected) << n;
        ASSERT_EQ (right, -expected) << n;
    }
}

TEST (StreamRings, OverlapAddLinesUpWithTheAnalysedFrame)
{
    const auto rings = std::make_unique<StreamRings>();
    constexpr int streamed = frameSize + 300;
    push (*rings, 0, streamed);

    std::vector<float> ones (frameSize, 1.0f);
    std::vector<Complex> frame (frameSize);
    rings->windowedFrame (1, ones.data(), frame.data());

    // Oldest first: the frame is the right channel's last frameSize samples.
    for (int i = 0; i < frameSize; ++i)
        ASSERT_EQ (frame[static_cast<std::size_t> (i)], Complex (-static_cast<float> (streamed - frameSize + i + 1), 0.0f)) << i;

    // A frame of silence, so that the wet samples below come out unmixed.
    const auto exchangeSilence = [&rings] (float& left, float& right, float mix) {
        left = right = 0.0f;
        exchange (*rings, left, right, mix);
    };
    for (int i = 0; i < frameSize; ++i)
    {
        float left, right;
        exchangeSilence (left, right, dry);
    }

    // A frame added now comes out over the next frameSize samples, from its first position on,
    // scaled by 1 / (2048 * 3); each slot is emptied as it is read.
    for (int i = 0; i < frameSize; ++i)
        frame[static_cast<std::size_t> (i)] = { static_cast<float> (i), 0.0f };
    rings->overlapAdd (0, ones.data(), frame.data());

    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < frameSize; ++i)
        {
            float left, right;
            exchangeSilence (left, right, wet);
            const float expected = round == 0 ? static_cast<float> (i) * 0.00016276042f : 0.0f;
            ASSERT_EQ (left, expected) << "round " << round << ", sample " << i;
            ASSERT_EQ (right, 0.0f) << "round " << round << ", sample " << i;
        }
    }
}

TEST (StreamRings, ClearEmptiesTheRingsAndStartsAgainFromSlotZero)
{
    const auto rings = std::make_unique<StreamRings>();
    push (*rings, 0, 3000);
    std::vector<float> ones (frameSize, 1.0f);
    std::vector<Complex> frame (frameSize, Complex { 1.0f, 0.0f });
    rings->overlapAdd (0, ones.data(), frame.data());

    rings->clear();
    EXPECT_EQ (rings->writePosition(), 0);
    EXPECT_EQ (rings->samplesFilled(), 0);

    for (int n = 0; n < frameSize; ++n)
    {
        float left = 1.0f, right = 1.0f;
        exchange (*rings, left, right, 0.5f);
        ASSERT_EQ (left, 0.0f) << n;
        ASSERT_EQ (right, 0.0f) << n;
    }
}
} // namespace

// Aligned to a song position, the next hop falls after the sample before the next multiple of a
// hop, and from then on every hop; the interval that ends at the moved hop is what the held
// phases advance by.
TEST (StreamRings, AlignedHopsFallOnMultiplesOfAHopOfTheSongPosition)
{
    const struct
    {
        std::int64_t position;
        int untilHop;
    } cases[] = { { 0, 256 }, { 1, 255 }, { 255, 1 }, { 256, 256 }, { 1000, 24 }, { -1, 1 }, { -300, 44 } };

    const std::vector<float> window (frameSize, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto rings = std::make_unique<StreamRings>();
        push (*rings, 0, 100);
        rings->alignHops (c.position, window.data());
        EXPECT_EQ (rings->samplesUntilHop(), c.untilHop);

        EXPECT_EQ (push (*rings, 100, c.untilHop - 1), 0);
        EXPECT_EQ (push (*rings, 99 + c.untilHop, 1), 1);
        EXPECT_EQ (rings->lastHopInterval(), 100 + c.untilHop);
        EXPECT_EQ (push (*rings, 100 + c.untilHop, 3 * hopSize), 3);
        EXPECT_EQ (rings->lastHopInterval(), hopSize);
        EXPECT_EQ (rings->samplesUntilHop(), hopSize);
    }
}

// Where the frames in the output overlapped fully when the hops moved, the wet signal plays at
// the level an even overlap gives: frames of a constant, windowed twice, come out constant
// through the move.
TEST (StreamRings, MovedHopsKeepTheWetLevelOfAnEvenOverlap)
{
    const auto rings = std::make_unique<StreamRings>();
    std::vector<float> window (frameSize);

    for (int i = 0; i < frameSize; ++i)
        window[static_cast<std::size_t> (i)] = 0.5f - 0.5f * std::cos (6.2831855f * static_cast<float> (i) / frameSize);

    // A constant frame under the analysis window, scaled back by the transform's gain.
    std::vector<Complex> frame (frameSize);

    for (int i = 0; i < frameSize; ++i)
        frame[static_cast<std::size_t> (i)] = { static_cast<float> (frameSize) * window[static_cast<std::size_t> (i)], 0.0f };

    float smallest = 1.0f, largest = 1.0f;

    for (int n = 0; n < 12 * frameSize;)
    {
        if (n == 5 * frameSize + 77)
            rings->alignHops (200, window.data());

        const int run = std::min (rings->nextRunLength(), 5 * frameSize + 77 - n > 0 ? 5 * frameSize + 77 - n : frameSize);
        std::vector<float> left (static_cast<std::size_t> (run)), right (left), mixes (left.size(), wet);

        if (rings->exchange (left.data(), right.data(), mixes.data(), run))
            rings->overlapAdd (0, window.data(), frame.data());

        if (n >= 2 * frameSize)
            for (const auto value : left)
            {
                smallest = std::min (smallest, value);
                largest = std::max (largest, value);
            }

        n += run;
    }

    EXPECT_NEAR (smallest, 1.0f, 1e-5f);
    EXPECT_NEAR (largest, 1.0f, 1e-5f);
}
