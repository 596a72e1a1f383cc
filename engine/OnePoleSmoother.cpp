#include "engine/OnePoleSmoother.h"

#include "engine/maths/Exp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zadazor
{
float OnePoleSmoother::coefficientFor (float samplesPerStep, float sampleRate, float timeConstant) noexcept
{
    return 1.0f - expOf (-samplesPerStep / (sampleRate * timeConstant));
}

void OnePoleSmoother::fill (float* values, int count) noexcept
{
    std::uint32_t targetBits;
    std::memcpy (&targetBits, &target, sizeof (targetBits));

    for (int i = 0; i < count; ++i)
    {
        values[i] = next();
        std::uint32_t currentBits;
        std::memcpy (&currentBits, &current, sizeof (currentBits));

        // From the target itself every step rounds back to it, or lands on it again from the
        // zero of the other sign, so the rest of this run is the target.
        if (currentBits == targetBits)
        {
            std::fill (values + i + 1, values + count, current);
            return;
        }
    }
}
} // namespace zadazor
