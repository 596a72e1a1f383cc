#pragma once

namespace zadazor
{
/**
    How wide the engine's vector kernels run. Every level computes exactly the same bits,
    lane by lane the same IEEE operations as the plain loops; only the speed differs. The
    level is chosen once, when a component is built, never on the audio thread.
*/
enum class SimdLevel
{
    plain, // one value at a time, any CPU
    sse2,  // 4 floats, every x86-64 CPU
    avx2,  // 8 floats
    avx512 // 16 floats (AVX-512F)
};

/** The widest level that this build contains and that the running CPU and operating
    system can execute. */
SimdLevel widestSimdLevel() noexcept;

/** The level to use when asked for `requested`: at most what widestSimdLevel() allows. */
SimdLevel usableSimdLevel (SimdLevel requested) noexcept;

/** "plain", "sse2", "avx2" or "avx512". */
const char* simdLevelName (SimdLevel level) noexcept;
} // namespace zadazor
