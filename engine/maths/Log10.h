#pragma once

namespace zadazor
{
/** log10 x in single precision for a positive normal float x, the definition the display
    levels use: within 0.832 ulp of the exact logarithm for every float from 1e-10 up (checked
    for all of them), from single-precision operations only, so every platform and every
    vector lane gives the same bits, which the C library's log10f does not promise. For
    +infinity it gives 128 log10 2 (38.5), as far off any scale as infinity. */
float log10Of (float x) noexcept;
} // namespace zadazor
