#include "engine/StreamRings.h"

#include <algorithm>

namespace zadazor
{
namespace
{
/** 1 / (2048 * 3): the inverse transform's gain times the summed squared windows of
    eight overlapping periodic Hann frames. */
constexpr float synthesisScale = 0.00016276042f;

/** Calls run (ringStart, frameStart, count) for the at most two contiguous runs of ring
    slots that hold frame positions 0 .. frameSize - 1, frame position 0 being ring slot
    start. */
template <typename Run>
void forEachRingRun (int start, Run&& run)
{
    const int untilWrap = frameSize - start;
    run (start, 0, untilWrap);
    run (0, untilWrap, start);
}
} // namespace

StreamRings::StreamRings (SimdLevel level) noexcept
    : kernels (&liveKernels (level))
{
}

void StreamRings::clear() noexcept
{
    for (auto& ring : inputRing)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    for (auto& ring : outputRing)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    writePos = 0;
    filled = 0;
    untilHop = hopSize;
    interval = hopSize;
    lastInterval = hopSize;
    clock = 0;
    hopsKept = 0;
    gainLeft = 0;
}

void StreamRings::clearInput() noexcept
{
    for (auto& ring : inputRing)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    filled = 0;
}

void StreamRings::alignHops (std::int64_t position, const float* window) noexcept
{
    const auto sinceHop = interval - untilHop;

    // Two's complement keeps the remainder in 0 .. hopSize - 1 for a negative position too.
    untilHop = hopSize - static_cast<std::int32_t> (position & (hopSize - 1));
    const bool moved = interval != sinceHop + untilHop;
    interval = sinceHop + untilHop;

    if (! moved || hopsKept < framesPerOverlap)
        return;

    // The squared windows of eight evenly spaced frames sum to 3, which the synthesis scale
    // divides by; the wet sample at each time is scaled by 3 over the sum its frames give.
    std::int64_t lastHop = hopTimes[0];

    for (const auto t : hopTimes)
        lastHop = std::max (lastHop, t);

    gainLeft = static_cast<int> (lastHop + frameSize - clock);
    gainPosition = 0;

    for (int u = 0; u < gainLeft; ++u)
    {
        const auto t = clock + u;
        float overlap = 0.0f;

        for (const auto hop : hopTimes)
            if (t - hop >= 0 && t - hop < frameSize)
                overlap += window[t - hop] * window[t - hop];

        for (auto hop = clock + untilHop; hop <= t; hop += hopSize)
            overlap += window[t - hop] * window[t - hop];

        wetGain[u] = 3.0f / overlap;
    }
}

bool StreamRings::exchange (float* left, float* right, const float* mix, int count) noexcept
{
    for (int i = 0; i < count && gainLeft > 0; ++i, ++gainPosition, --gainLeft)
    {
        outputRing[0][writePos + i] *= wetGain[gainPosition];
        outputRing[1][writePos + i] *= wetGain[gainPosition];
    }

    kernels->exchangeRun (inputRing[0] + writePos, outputRing[0] + writePos, left, mix, maxInputMagnitude, count);
    kernels->exchangeRun (inputRing[1] + writePos, outputRing[1] + writePos, right, mix, maxInputMagnitude, count);

    writePos = (writePos + count) & ringMask;
    filled = std::min (filled + count, static_cast<std::int32_t> (frameSize));
    untilHop -= count;
    clock += count;

    if (untilHop > 0)
        return false;

    std::copy (hopTimes + 1, hopTimes + framesPerOverlap, hopTimes);
    hopTimes[framesPerOverlap - 1] = clock;
    hopsKept = std::min (hopsKept + 1, framesPerOverlap);
    untilHop = hopSize;
    lastInterval = interval;
    interval = hopSize;
    return true;
}

void StreamRings::windowedFrame (int channel, const float* window, Complex* frame) const noexcept
{
    float* const values = interleaved (frame);

    forEachRingRun (writePos, [this, channel, window, values] (int ringStart, int frameStart, int count) {
        kernels->windowRun (inputRing[channel] + ringStart, window + frameStart, values + 2 * frameStart, count);
    });
}

void StreamRings::overlapAdd (int channel, const float* window, const Complex* frame) noexcept
{
    const float* const values = interleaved (frame);

    forEachRingRun (writePos, [this, channel, window, values] (int ringStart, int frameStart, int count) {
        kernels->overlapAddRun (outputRing[channel] + ringStart, window + frameStart, values + 2 * frameStart, synthesisScale, count);
    });
}
} // namespace zadazor
