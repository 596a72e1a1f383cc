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
}

bool StreamRings::exchange (float* left, float* right, const float* mix, int count) noexcept
{
    // Samples up to the next hop never wrap around the rings.
    kernels->exchangeRun (inputRing[0] + writePos, outputRing[0] + writePos, left, mix, maxInputMagnitude, count);
    kernels->exchangeRun (inputRing[1] + writePos, outputRing[1] + writePos, right, mix, maxInputMagnitude, count);

    writePos = (writePos + count) & ringMask;
    filled = std::min (filled + count, static_cast<std::int32_t> (frameSize));

    return (writePos & (hopSize - 1)) == 0;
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
