/*
 * Finds the widest vector level that both this build and the running machine support, and limits
 * requests to it. Detection tries the widest level first and runs once; widestSimdLevel keeps the
 * answer, and usableSimdLevel compares requests with it.
 */
#include "engine/simd/SimdLevel.h"

#if defined(_MSC_VER) && ! defined(__clang__) && (defined(_M_X64) || defined(_M_AMD64))
    #include <immintrin.h>
    #include <intrin.h>
#endif

namespace zadazor
{
namespace
{
#if ZADAZOR_AVX_KERNELS && defined(_MSC_VER) && ! defined(__clang__)
bool cpuHasAvx (int leaf7Register, int bit, unsigned long long osStateMask)
{
    int info[4] {};
    __cpuid (info, 1);
    const bool osSavesVectors = (info[2] & (1 << 27)) != 0 && (info[2] & (1 << 28)) != 0;

    // _xgetbv faults unless the OSXSAVE bit (27) is set, so that test must come first. Every bit
    // of osStateMask must be on.
    if (! osSavesVectors || (_xgetbv (0) & osStateMask) != osStateMask)
        return false;

    // Index 1 of the leaf 7 result is EBX, where bit 5 is AVX2 and bit 16 is AVX-512F.
    __cpuidex (info, 7, 0);
    return (info[leaf7Register] & (1 << bit)) != 0;
}
#endif

SimdLevel detectWidestSimdLevel() noexcept
{
#if ZADAZOR_AVX_KERNELS
    #if defined(_MSC_VER) && ! defined(__clang__)
    // XCR0: SSE and AVX state (0x6), plus the AVX-512 opmask and upper registers (0xe0).
    if (cpuHasAvx (1, 16, 0xe6))
        return SimdLevel::avx512;
    if (cpuHasAvx (1, 5, 0x6))
        return SimdLevel::avx2;
    #else
    // GCC's and Clang's checks include whether the OS saves the wider registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f"))
        return SimdLevel::avx512;
    if (__builtin_cpu_supports ("avx2"))
        return SimdLevel::avx2;
    #endif
#endif

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    return SimdLevel::sse2;
#else
    return SimdLevel::plain;
#endif
}
} // namespace

SimdLevel widestSimdLevel() noexcept
{
    static const SimdLevel widest = detectWidestSimdLevel();
    return widest;
}

SimdLevel usableSimdLevel (SimdLevel requested) noexcept
{
    const SimdLevel widest = widestSimdLevel();
    // Relies on SimdLevel listing its levels from narrowest to widest: avx512 requested on an avx2
    // machine gives avx2.
    return static_cast<int> (requested) < static_cast<int> (widest) ? requested : widest;
}

const char* simdLevelName (SimdLevel level) noexcept
{
    switch (level)
    {
        case SimdLevel::plain:  return "plain";
        case SimdLevel::sse2:   return "sse2";
        case SimdLevel::avx2:   return "avx2";
        case SimdLevel::avx512: return "avx512";
    }

    return "plain";
}
} // namespace zadazor
