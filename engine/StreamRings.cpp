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

void StreamRings::clear() noexcept
{
    for (auto& ring : inputRing)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    for (auto& ring : outputRing)
        std::fill (std::begin (ring), std::end (ring), 0.0f);

    writePos = 0;
    filled = 0;
}

void StreamRings::windowedFrame (int channel, const float* window, Complex* frame) const noexcept
{
    forEachRingRun (writePos, [this, channel, window, frame] (int ringStart, int frameStart, int count)
    {
        const float* const ring = inputRing[channel] + ringStart;
        for (int i = 0; i < count; ++i)
            frame[frameStart + i] = { ring[i] * window[frameStart + i], 0.0f };
    });
}

void StreamRings::overlapAdd (int channel, const float* window, const Complex* frame) noexcept
{
    forEachRingRun (writePos, [this, channel, window, frame] (int ringStart, int frameStart, int count)
    {
        float* const ring = outputRing[channel] + ringStart;
        for (int i = 0; i < count; ++i)
            ring[i] += (window[frameStart + i] * frame[frameStart + i].real()) * synthesisScale;
    });
}
} // namespace zadazor
