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
        const int run = std::min (first + count - n, rings.samplesUntilHop());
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
