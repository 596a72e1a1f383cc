#pragma once

#include "engine/EngineDimensions.h"

namespace zadazor
{
/**
    Everything the held path needs to go on sounding exactly as it does: the captured stereo
    frame, each bin's phase step per hop and capture power, and the running phases after the
    latest hop. A copy of it taken while a frame is held and handed back later resumes the held
    sound where it was, which is what a saved project keeps of a freeze.
*/
struct HeldSound
{
    /** The largest magnitude a captured bin can reach: samples are admitted within +-2^20 and
        the Hann window sums to frameSize / 2, with room for the transform's rounding. */
    static constexpr float maxBinMagnitude = 0x1p31f;

    /** 256 pi as a float: the phase step of the Nyquist bin, the largest a bin may get. */
    static constexpr float maxPhaseStep = 804.24774f;

    /** pi as a float, the bound of a wrapped phase. */
    static constexpr float maxPhase = 3.1415927f;

    /** The largest energy (sum of squared magnitudes) one channel's captured bins can hold. By
        Parseval the half spectrum holds at most frameSize times the windowed frame's energy;
        with samples within +-2^20 and the Hann window's squares summing to 3/8 frameSize, that
        is 3/8 frameSize^2 2^40, here with 1 % room for the transform's rounding. Bins that each
        stay within maxBinMagnitude can together hold thousands of times more, and play that
        much louder than any capture. */
    static constexpr double maxChannelEnergy = 3.0 / 8.0 * frameSize * frameSize * 0x1p40 * 1.01;

    StereoSpectrum captured {};
    float phaseSteps[numBins] {};
    float powers[numBins] {};
    float phases[numBins] {};

    /** True when every value is finite and inside the range a capture can give it, and each
        channel's bins hold no more energy than a capture can, so holding this sound keeps every
        later output finite and no louder than a captured sound. */
    bool isPlayable() const noexcept;
};
} // namespace zadazor
