#pragma once

#include "engine/EngineDimensions.h"
#include "engine/kernels/LiveKernels.h"

#include <atomic>
#include <cstdint>

namespace zadazor
{
/**
    The levels the editor draws: for the live and for the held spectrum, 110 values in 0..1,
    one per display band of 11 bands per octave from bin 1 to bin 1024. A band reads the
    loudest of its bins, averaged over the two channels, on a scale from -84 dB (0) to
    0 dB (1), where 0 dB is a full-scale sine on a bin centre.

    The audio thread writes the levels while the message thread reads them; each is an
    individually atomic value used with relaxed ordering, so a reader may see two
    neighbouring hops mixed in one array, which nobody can see on screen.
*/
class DisplayLevels
{
public:
    static_assert (std::atomic<float>::is_always_lock_free, "levels must be lock-free");

    /** Builds the band table; every level starts at 0. The bins are scanned at `level`, or
        the widest this CPU supports below it. */
    explicit DisplayLevels (SimdLevel level = widestSimdLevel()) noexcept;

    DisplayLevels (const DisplayLevels&) = delete;
    DisplayLevels& operator= (const DisplayLevels&) = delete;

    /** Sets every level of both traces to 0. */
    void clear() noexcept;

    /** Publishes the levels of the live analysis spectrum. */
    void computeLiveLevels (const StereoSpectrum& spectrum) noexcept { computeLevels (spectrum, liveLevels); }

    /** Publishes the levels of the held spectrum. */
    void computeHeldLevels (const StereoSpectrum& spectrum) noexcept { computeLevels (spectrum, heldLevels); }

    /** Publishes both levels of one band as given, for a source other than the spectra. */
    void store (int band, float live, float held) noexcept
    {
        liveLevels[band].store (live, std::memory_order_relaxed);
        heldLevels[band].store (held, std::memory_order_relaxed);
    }

    float liveLevel (int band) const noexcept { return liveLevels[band].load (std::memory_order_relaxed); }
    float heldLevel (int band) const noexcept { return heldLevels[band].load (std::memory_order_relaxed); }

    /** Band k covers the bins firstBin (k) .. endBin (k) - 1; neighbouring bands share their
        edge bins. */
    int firstBin (int band) const noexcept { return bandStart[band]; }
    int endBin (int band) const noexcept { return bandEnd[band]; }

private:
    void computeLevels (const StereoSpectrum& spectrum, std::atomic<float>* levels) noexcept;

    std::atomic<float> liveLevels[numBands];
    std::atomic<float> heldLevels[numBands];
    const LiveKernels* kernels;
    std::int32_t bandStart[numBands] {};
    std::int32_t bandEnd[numBands] {};

    // Work space of computeLevels.
    alignas (64) float binPowers[numBins] {};
    float bandPeaks[numBands] {};
    float bandValues[numBands] {};
    float bandLogs[numBands] {};
};
} // namespace zadazor
