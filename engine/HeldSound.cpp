#include "engine/HeldSound.h"

#include <cmath>

namespace zadazor
{
namespace
{
// Written so that a NaN fails every test.
bool within (float value, float low, float high) noexcept
{
    return value >= low && value <= high;
}
} // namespace

bool HeldSound::isPlayable() const noexcept
{
    for (const auto& channel : captured)
        for (const Complex& bin : channel)
            if (! within (bin.real(), -maxBinMagnitude, maxBinMagnitude)
                || ! within (bin.imag(), -maxBinMagnitude, maxBinMagnitude))
                return false;

    for (int k = 0; k < numBins; ++k)
        if (! within (phaseSteps[k], 0.0f, maxPhaseStep) || ! within (phases[k], -maxPhase, maxPhase)
            || ! (powers[k] >= 0.0f && std::isfinite (powers[k])))
            return false;

    return true;
}
} // namespace zadazor
