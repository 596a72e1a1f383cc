#include "engine/OnePoleSmoother.h"

#include <cmath>

namespace zadazor
{
float OnePoleSmoother::coefficientFor (float samplesPerStep, float sampleRate, float timeConstant) noexcept
{
    return 1.0f - std::exp (-samplesPerStep / (sampleRate * timeConstant));
}
} // namespace zadazor
