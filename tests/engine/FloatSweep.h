#pragma once

/** Every float of a range, a batch at a time, distances in ulps, and the vector widths whose
    kernels are checked against the scalar definitions: for the tests of the engine's own maths
    functions. */

#include "engine/simd/SimdLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

/** The vector widths this CPU runs; the plain width is the scalar definition itself. */
inline std::vector<zadazor::SimdLevel> vectorLevelsOfThisCpu()
{
    std::vector<zadazor::SimdLevel> levels;

    for (const auto level : { zadazor::SimdLevel::sse2, zadazor::SimdLevel::avx2, zadazor::SimdLevel::avx512 })
        if (zadazor::usableSimdLevel (level) == level)
            levels.push_back (level);

    return levels;
}

inline std::uint64_t countDifferentBits (const float* a, const float* b, int count)
{
    std::uint64_t differ = 0;

    for (int i = 0; i < count; ++i)
        differ += bitsOf (a[i]) != bitsOf (b[i]) ? 1u : 0u;

    return differ;
}

/** Reports, and expects to be 0, the number of results of each width that differ. */
inline void expectNoneDiffer (const std::vector<zadazor::SimdLevel>& levels, const std::vector<std::uint64_t>& differ)
{
    for (std::size_t l = 0; l < levels.size(); ++l)
    {
        std::printf ("  %s: %llu results differ\n", zadazor::simdLevelName (levels[l]), static_cast<unsigned long long> (differ[l]));
        EXPECT_EQ (differ[l], 0u) << zadazor::simdLevelName (levels[l]);
    }
}
} // namespace engine_test
