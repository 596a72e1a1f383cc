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

    /** Empties both rings and starts counting samples again from slot 0. */
    void clear() noexcept;

    /** Samples until the next hop falls due, 1 .. hopSize. */
    int samplesUntilHop() const noexcept { return hopSize - (writePos & (hopSize - 1)); }

    /** Takes `count` stereo samples in place, at most samplesUntilHop(): stores each input
        sample as admitted, replaces it with the dry sample of one frame ago mixed toward the
        wet one by its own mix value, and clears the output slot it read. Returns true when
        a hop is due after them, at every hopSize-th sample since the last clear. */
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
};
} // namespace zadazor
