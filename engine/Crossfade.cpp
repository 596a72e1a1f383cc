/*
 * Works out the crossfade's step per hop from the sample rate and moves the held share by it.
 */
#include "engine/Crossfade.h"

#include "engine/EngineDimensions.h"

#include <algorithm>

namespace zadazor
{
void Crossfade::prepare (float sampleRate) noexcept
{
    step = static_cast<float> (hopSize) / (sampleRate * 0.05f);
    amount = 0.0f;
}

void Crossfade::advance (bool towardHeld) noexcept
{
    // Clamping shortens the last step, so the share lands exactly on 0 or 1.
    amount = std::clamp (amount + (towardHeld ? step : -step), 0.0f, 1.0f);
}
} // namespace zadazor
