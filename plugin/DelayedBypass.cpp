#include "plugin/DelayedBypass.h"

#include "engine/StreamRings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void DelayedBypass::reset (double sampleRate) noexcept
{
    for (auto& channel : line)
        std::fill (std::begin (channel), std::end (channel), 0.0f);

    writePos = 0;
    fadePosition = 0;
    started = false;

    const auto samples = std::isfinite (sampleRate) ? std::round (sampleRate * fadeSeconds) : 0.0;
    fadeLength = static_cast<std::int32_t> (std::clamp (samples, 1.0, 65536.0));
}

namespace
{
// As the engine admits a sample: a bypassed track must not carry a NaN or an infinity 2048
// samples on where the processed one plays silence.
float admitted (float sample) noexcept
{
    constexpr auto bound = zadazor::StreamRings::maxInputMagnitude;
    return std::isfinite (sample) ? std::clamp (sample, -bound, bound) : 0.0f;
}
} // namespace

void DelayedBypass::store (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto slot = (writePos + i) & lineMask;
        line[0][slot] = admitted (left[i]);
        line[1][slot] = admitted (right[i]);
    }

    writePos = (writePos + n) & lineMask;
}

void DelayedBypass::blend (float* left, float* right, int n, std::int32_t chunkStart, bool bypassed) noexcept
{
    const auto delayedAt = [&] (int channel, int i) { return line[channel][(chunkStart + i - delaySamples) & lineMask]; };

    if (! started)
    {
        fadePosition = bypassed ? fadeLength : 0;
        started = true;
    }

    if (fadePosition == (bypassed ? fadeLength : 0))
    {
        if (bypassed)
        {
            for (int i = 0; i < n; ++i)
            {
                left[i] = delayedAt (0, i);
                right[i] = delayedAt (1, i);
            }
        }

        return;
    }

    const auto direction = bypassed ? 1 : -1;

    for (int i = 0; i < n; ++i)
    {
        fadePosition = std::clamp (fadePosition + direction, 0, fadeLength);
        const auto amount = static_cast<float> (fadePosition) / static_cast<float> (fadeLength);

        // processed + amount * (delayed - processed) is the processed sample itself wherever the
        // two signals agree, and the delayed sample itself at amount 1.
        const auto l = delayedAt (0, i), r = delayedAt (1, i);
        const auto fullyBypassed = fadePosition == fadeLength;
        left[i] = fullyBypassed ? l : left[i] + amount * (l - left[i]);
        right[i] = fullyBypassed ? r : right[i] + amount * (r - right[i]);
    }
}
