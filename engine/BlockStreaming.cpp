/** Sample streaming through the rings, dry/wet mixing and hop scheduling. */

#include "engine/FreezeEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
/** 2^20, 120 dB above full scale. Bin powers overflow for frames of samples near 1.8e16 (the
    blur's, then the capture's sums of them a little lower), and a non-finite value in the held
    frame would sound for as long as the hold; larger samples are held at this bound. */
constexpr float maxInputMagnitude = 1048576.0f;

/** A sample as the engine takes it in, for both the analysis and the dry path: one that is not
    a finite number is silence. */
float admitted (float sample)
{
    if (! std::isfinite (sample))
        return 0.0f;

    return std::clamp (sample, -maxInputMagnitude, maxInputMagnitude);
}
} // namespace

void FreezeEngine::processBlock (float* left, float* right, int numSamples,
                                 float mix, float blur, float shift, float freeze)
{
    // Only an edge of the switch arms or disarms a capture; a switch that stays on
    // after a capture keeps holding.
    const bool on = freeze >= 0.5f;

    if (on != freezeOn)
    {
        freezeOn = on;
        capturePending = on;
        const EngineStatus next = on ? WaitingForFrame : (heldAmount > 0.0f ? Releasing : Ready);
        status.store (next, std::memory_order_relaxed);
    }

    shiftTarget = shift;
    blurTarget = blur;
    mixTarget = mix;

    float* const channels[numChannels] = { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        mixCurrent = mixCurrent + (mixTarget - mixCurrent) * mixCoeff;
        const int p = writePos;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // The dry sample left the ring exactly one frame ago, which keeps it aligned
            // with the wet path's latency.
            const float dry = inputRing[ch][p];
            const float wet = outputRing[ch][p];
            inputRing[ch][p] = admitted (channels[ch][i]);
            outputRing[ch][p] = 0.0f;
            channels[ch][i] = dry + (wet - dry) * mixCurrent;
        }

        writePos = (writePos + 1) & ringMask;

        if (filled < frameSize)
            ++filled;

        if ((writePos & (hopSize - 1)) == 0)
            processHop();
    }
}
