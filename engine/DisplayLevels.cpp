#include "engine/DisplayLevels.h"

#include "engine/maths/Exp.h"

#include <algorithm>
#include <cmath>

namespace zadazor
{
namespace
{
/** 2^-18: a full-scale bin-centred sine has a power of 512^2 = 2^18 per channel. */
constexpr float fullScalePower = 3.814697265625e-6f;

/** -100 dB; keeps the logarithm finite for silent bands. */
constexpr float levelFloor = 1e-10f;

/** dB range shown: -84 dB reads 0, 0 dB reads 1. */
constexpr float displayRangeDb = 84.0f;

/** The bands cover ten octaves, bin 1 to bin 1024. */
constexpr double octavesShown = 10.0;

/** The lower edge of band k, at bin 1024^(k / 110) with the exponent rounded to float, taken as
    2^(10 k / 110): multiplying that float by 10 is exact in double precision. */
float bandEdge (int k)
{
    return exp2Of (octavesShown * static_cast<double> (static_cast<float> (k) / static_cast<float> (numBands)));
}
} // namespace

DisplayLevels::DisplayLevels (SimdLevel level) noexcept
    : kernels (&liveKernels (level))
{
    clear();

    for (int k = 0; k < numBands; ++k)
    {
        const int start = std::clamp (static_cast<int> (bandEdge (k)), 1, nyquistBin);
        int end = static_cast<int> (std::ceil (bandEdge (k + 1))) + 1;

        if (end > numBins)
            end = numBins;
        else if (end < start + 1)
            end = start + 1;

        bandStart[k] = start;
        bandEnd[k] = end;
    }
}

void DisplayLevels::clear() noexcept
{
    for (int k = 0; k < numBands; ++k)
        store (k, 0.0f, 0.0f);
}

void DisplayLevels::computeLevels (const StereoSpectrum& spectrum, std::atomic<float>* levels) noexcept
{
    // Each band reads the loudest of its bins, not their sum, so that its width does not
    // change its level. A NaN power never becomes the loudest.
    kernels->bandPeaks (interleaved (spectrum[0]), interleaved (spectrum[1]), binPowers, bandStart, bandEnd, bandPeaks);

    for (int k = 0; k < numBands; ++k)
    {
        const float v = bandPeaks[k] * fullScalePower;
        bandValues[k] = v < levelFloor ? levelFloor : v;
    }

    kernels->log10Run (bandValues, bandLogs, numBands);

    for (int k = 0; k < numBands; ++k)
    {
        const float level = (10.0f * bandLogs[k] + displayRangeDb) / displayRangeDb;
        levels[k].store (std::clamp (level, 0.0f, 1.0f), std::memory_order_relaxed);
    }
}
} // namespace zadazor
