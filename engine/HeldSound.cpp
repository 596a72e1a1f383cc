/*
 * Rejects a held sound at its first out-of-range value: bins and channel energy first, then steps,
 * phases and powers.
 */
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
    {
        double energy = 0.0;

        for (const Complex& bin : channel)
        {
            if (! within (bin.real(), -maxBinMagnitude, maxBinMagnitude)
                || ! within (bin.imag(), -maxBinMagnitude, maxBinMagnitude))
                return false;

            // Widened to double before multiplying; the bins have passed their limits by now, so
            // the sum is finite and the test below needs no NaN case.
            energy += static_cast<double> (bin.real()) * bin.real() + static_cast<double> (bin.imag()) * bin.imag();
        }

        if (energy > maxChannelEnergy)
            return false;
    }

    // Infinity passes the >= 0 test, so finiteness is tested separately; powers have no other
    // upper limit.
    for (int k = 0; k < numBins; ++k)
        if (! within (phaseSteps[k], 0.0f, maxPhaseStep) || ! within (phases[k], -maxPhase, maxPhase)
            || ! (powers[k] >= 0.0f && std::isfinite (powers[k])))
            return false;

    return true;
}
} // namespace zadazor
