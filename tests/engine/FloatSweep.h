#pragma once

/** Every float of a range, a batch at a time, and distances in ulps: for the tests of the
    engine's own maths functions. */

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine_test
{
inline std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

/** Calls check (values, count) with every float from +0 up to `largest` and with every one
    of their negatives (so -0 too), a batch at a time. */
template <typename Check>
void forEveryFloatUpTo (float largest, Check&& check)
{
    constexpr std::uint32_t batch = 4096;
    const std::uint32_t last = bitsOf (largest);
    std::vector<float> values (batch);

    for (std::uint32_t start = 0; start <= last; start += batch)
    {
        const auto count = static_cast<int> (std::min (batch, last - start + 1));

        for (const std::uint32_t sign : { 0u, 0x80000000u })
        {
            for (int i = 0; i < count; ++i)
            {
                const std::uint32_t bits = (start + static_cast<std::uint32_t> (i)) | sign;
                std::memcpy (&values[static_cast<std::size_t> (i)], &bits, sizeof bits);
            }

            check (values.data(), count);
        }
    }
}

/** |a - reference| in units of the last place of a float in the reference's binade. */
inline double ulpsFrom (float a, double reference)
{
    std::uint64_t bits;
    std::memcpy (&bits, &reference, sizeof bits);
    const int exponent = std::max (static_cast<int> ((bits >> 52) & 0x7ff) - 1023, -126);

    // 2^(exponent - 23), built directly: this runs billions of times.
    const std::uint64_t ulpBits = static_cast<std::uint64_t> (exponent - 23 + 1023) << 52;
    double ulp;
    std::memcpy (&ulp, &ulpBits, sizeof ulp);

    return std::fabs (static_cast<double> (a) - reference) / ulp;
}
} // namespace engine_test
