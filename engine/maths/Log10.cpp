/*
 * Scalar logarithm: the shared lane kernel run at width one.
 */
#include "engine/maths/Log10.h"

#include "engine/maths/Log10Lanes.h"
#include "engine/simd/Lanes.h"

namespace zadazor
{
float log10Of (float x) noexcept
{
    return log10Lanes (LanesPlain { x }).v;
}
} // namespace zadazor
