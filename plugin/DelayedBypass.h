#pragma once

#include <cstdint>

/**
    The host's bypass, kept in time with the latency the plug-in reports: a bypassed block comes
    out as its input delayed by exactly that many samples, so a bypassed track stays aligned with
    the others. Switching bypass on or off crossfades between the processed and the delayed signal
    over a few milliseconds instead of jumping.

    The delay line is fed with every block, bypassed or not, and the processing runs on every block
    too, so that a switch in either direction finds current audio on both sides: nothing from before
    a bypass plays after it. Where the processed signal already equals the delayed input (mix at
    zero), the output is that input exactly, before, during and across a switch.

    No allocation: the line is a fixed array; process() runs the processing in place chunk by chunk.
*/
class DelayedBypass
{
public:
    static constexpr int delaySamples = 2048;
    static constexpr double fadeSeconds = 0.01;

    /** Empties the line and sets the fade length for this rate. The first block after a reset
        starts in the state it asks for, without a fade: nothing has played yet. */
    void reset (double sampleRate) noexcept;

    /** Runs processInPlace (left, right, n) over the block in chunks of at most delaySamples, then
        blends each chunk toward the delayed input as far as the bypass state asks. */
    template <typename ProcessInPlace>
    void process (float* left, float* right, int numSamples, bool bypassed, ProcessInPlace&& processInPlace)
    {
        // An empty block still reaches the processing, which takes over the block's parameters.
        int done = 0;

        do
        {
            const auto n = numSamples - done < delaySamples ? numSamples - done : delaySamples;
            const auto chunkStart = writePos;
            store (left + done, right + done, n);
            processInPlace (left + done, right + done, n);
            blend (left + done, right + done, n, chunkStart, bypassed);
            done += n;
        } while (done < numSamples);
    }

private:
    // Twice the delay, so that a chunk of up to delaySamples new samples never overwrites the
    // delayed samples it is blended with.
    static constexpr int lineSize = 2 * delaySamples;
    static constexpr int lineMask = lineSize - 1;

    void store (const float* left, const float* right, int n) noexcept;
    void blend (float* left, float* right, int n, std::int32_t chunkStart, bool bypassed) noexcept;

    float line[2][lineSize] {};
    std::int32_t writePos = 0;
    std::int32_t fadeLength = 480;
    std::int32_t fadePosition = 0;
    bool started = false;
};
