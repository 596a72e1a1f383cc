#pragma once

#include "engine/EngineDimensions.h"

namespace zadazor
{
/** (cos theta, sin theta) in single precision for a wrapped phase, |theta| <= pi: correctly
    rounded for every such float (checked against double precision for all of them). Plain
    double arithmetic throughout, so every platform and every vector lane gives the same bits,
    which the C library's cosf and sinf do not promise. Many at once: BinKernels::cosSin. */
Complex cosSin (float theta) noexcept;

/** (cos theta, sin theta) in single precision for |theta| <= 2 pi, for the transform's window
    and twiddles: correctly rounded for every such float (checked against double precision for
    all of them), from plain double arithmetic like cosSin. */
Complex cosSinFullTurn (float theta) noexcept;
} // namespace zadazor
