#pragma once

#include "engine/EngineDimensions.h"
#include "engine/kernels/LiveKernels.h"

#include <cstdint>

namespace zadazor
{
/**
    The sample stream: for each channel an input ring holding the last frameSize samples
    and an output ring accumulating the overlap-added wet signal, one write position shared
    by all four rings, and the count of samples received since the last clear.

    Both the dry and the wet sample leave the rings exactly one frame after the input
    arrived, which keeps the two paths aligned at the latency the host is told.

    A sample enters the input ring admitted: one that is not a finite number is taken as
    silence and a huge one is held at maxInputMagnitude, so no value the analysis, the held
    frame or the dry path derives from the ring can overflow or turn non-finite.
*/
class StreamRings
{
public:
    /** 2^20, 120 dB above full scale. Bin powers overflow for frames of samples near 1.8e16 (the
        blur's, then the capture's sums of them a little lower), and a non-finite value in the held
        frame would sound for as long as the hold; larger samples are held at this bound. */
    static constexpr float maxInputMagnitude = 1048576.0f;

    /** The loops run at `level`, or the widest this CPU supports below it. */
    explicit StreamRings (SimdLevel level = widestSimdLevel()) noexcept;

    StreamRings (const StreamRings&) = delete;
    StreamRings& operator= (const StreamRings&) = delete;

    /** Empties both rings and starts counting samples again from slot 0, with a hop due after
        every hopSize-th sample. */
    void clear() noexcept;

    /** Empties the input ring and starts counting the samples received again; the output ring,
        the slot and the hops go on, so the wet signal already added plays out. */
    void clearInput() noexcept;

    /** Samples until the next hop falls due, 1 .. hopSize. */
    int samplesUntilHop() const noexcept { return untilHop; }

    /** Samples the next exchange may take: up to the next hop, and never across the rings' end. */
    int nextRunLength() const noexcept { return untilHop < frameSize - writePos ? untilHop : frameSize - writePos; }

    /** Moves the next hop to fall after the sample before the next multiple of hopSize of a
        count whose next sample is `position`; from then on a hop falls every hopSize samples.
        Where the frames already in the output overlapped fully, the wet signal is scaled by
        the overlap it should have until the frames added before the move have played out, so
        that an uneven overlap neither swells nor dips. */
    void alignHops (std::int64_t position, const float* window) noexcept;

    /** Samples between the hop that fell due last and the one before it: hopSize, except once
        after alignHops moved the hops. */
    int lastHopInterval() const noexcept { return lastInterval; }

    /** Starts counting the samples received again, keeping both rings. */
    void restartCount() noexcept { filled = 0; }

    /** Takes `count` stereo samples in place, at most nextRunLength(): stores each input
        sample as admitted, replaces it with the dry sample of one frame ago mixed toward the
        wet one by its own mix value, and clears the output slot it read. Returns true when
        a hop is due after them. */
    bool exchange (float* left, float* right, const float* mix, int count) noexcept;

    /** Writes the last frameSize input samples of a channel, oldest first and multiplied by
        the window, to frame as real values. */
    void windowedFrame (int channel, const float* window, Complex* frame) const noexcept;

    /** Adds the real parts of a resynthesised frame, windowed again and scaled for the
        inverse transform and the overlap of eight frames, to the output ring of a channel,
        aligned with the frame windowedFrame gives. */
    void overlapAdd (int channel, const float* window, const Complex* frame) noexcept;

    /** Ring slot of the next sample, 0 .. frameSize - 1. */
    int writePosition() const noexcept { return writePos; }

    /** Samples received since the last clear, stopping at frameSize. */
    int samplesFilled() const noexcept { return filled; }

    /** Whether a whole frame has arrived since the last clear. */
    bool isFull() const noexcept { return filled == frameSize; }

private:
    static constexpr int ringMask = frameSize - 1;

    const LiveKernels* kernels;
    alignas (64) float inputRing[numChannels][frameSize] {};
    alignas (64) float outputRing[numChannels][frameSize] {};
    std::int32_t writePos = 0;
    std::int32_t filled = 0;
    std::int32_t untilHop = hopSize;
    std::int32_t interval = hopSize;
    std::int32_t lastInterval = hopSize;

    // Samples since the last clear, and when the last framesPerOverlap hops fell due on that count.
    static constexpr int framesPerOverlap = frameSize / hopSize;
    std::int64_t clock = 0;
    std::int64_t hopTimes[framesPerOverlap] {};
    int hopsKept = 0;

    // The gain of each wet sample still to be read after the hops moved, from gainPosition on.
    float wetGain[frameSize] {};
    int gainPosition = 0;
    int gainLeft = 0;
};
} // namespace zadazor
