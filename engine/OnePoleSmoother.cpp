#include "engine/OnePoleSmoother.h"

#include "engine/Exp.h"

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
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t before, after;
        std::memcpy (&before, &current, sizeof (before));
        values[i] = next();
        std::memcpy (&after, &current, sizeof (after));

        // A step that leaves the bits unchanged repeats itself for as long as the target
        // and coefficient stay, which is the rest of this run.
        if (after == before)
        {
            std::fill (values + i + 1, values + count, current);
            return;
        }
    }
}
} // namespace zadazor
