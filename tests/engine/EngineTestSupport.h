#pragma once

/** Shared helpers of the engine tests: FP mode, engine creation, signals, streaming. */

#include "engine/FreezeEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64)
    #include <xmmintrin.h>
    #define ZADAZOR_TEST_SSE 1
#else
    #define ZADAZOR_TEST_SSE 0
#endif

namespace engine_test
{
using namespace zadazor;

/** Flush-to-zero and denormals-are-zero for a scope, as the processor sets them around
    every block. Without SSE the engine's plain code path runs in the default mode. */
class ScopedFlushDenormals
{
public:
#if ZADAZOR_TEST_SSE
    ScopedFlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
#else
    ScopedFlushDenormals() {}
#endif
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if ZADAZOR_TEST_SSE
    unsigned int saved;
#endif
};

using Params = EngineParameters;

/** Runs its tests at every vector width (the SimdLevel alone, or first in a tuple), skipping
    the widths this CPU cannot execute. */
template <typename Param = SimdLevel>
class AtEveryWidth : public ::testing::TestWithParam<Param>
{
protected:
    SimdLevel level() const { return levelOf (this->GetParam()); }

    void SetUp() override
    {
        if (usableSimdLevel (level()) != level())
            GTEST_SKIP() << simdLevelName (level()) << " is not available on this CPU";
    }

private:
    static SimdLevel levelOf (SimdLevel level) { return level; }

    template <typename... Rest>
    static SimdLevel levelOf (const std::tuple<SimdLevel, Rest...>& param)
    {
        return std::get<0> (param);
    }
};

inline const auto everySimdLevel = ::testing::Values (SimdLevel::plain, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512);

inline std::string simdLevelTestName (const ::testing::TestParamInfo<SimdLevel>& test)
{
    return simdLevelName (test.param);
}

/** The engine is large (a few hundred kB), so tests keep it on the heap. */
inline std::unique_ptr<FreezeEngine> makeEngine (double sampleRate = 48000.0, Params initial = {})
{
    auto engine = std::make_unique<FreezeEngine>();
    engine->reset (sampleRate, initial);
    return engine;
}

constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t n = 0) : left (n), right (n) {}
    std::size_t size() const { return left.size(); }
};

inline Stereo noise (std::size_t n, std::uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left[i] = dist (rng);
        s.right[i] = dist (rng);
    }
    return s;
}

/** A sine in both channels at a frequency given in bins (bin b = b / 2048 cycles per sample). */
inline Stereo sine (std::size_t n, double bin, float amplitude = 1.0f, std::size_t start = 0)
{
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto t = static_cast<double> (start + i);
        s.left[i] = s.right[i] = static_cast<float> (amplitude * std::sin (2.0 * pi * bin * t / 2048.0));
    }
    return s;
}

/** Streams the whole signal in place, in blocks of the given size. */
inline void stream (FreezeEngine& engine, Stereo& s, int blockSize, Params p = {})
{
    ScopedFlushDenormals ftz;
    const auto total = static_cast<int> (s.size());
    for (int pos = 0; pos < total; pos += blockSize)
    {
        const int n = std::min (blockSize, total - pos);
        engine.processBlock (s.left.data() + pos, s.right.data() + pos, n, p);
    }
}

/** Streams n samples of silence. */
inline void streamSilence (FreezeEngine& engine, int n, Params p = {}, int blockSize = 256)
{
    Stereo s (static_cast<std::size_t> (n));
    stream (engine, s, blockSize, p);
}

/** Distance in units in the last place between two finite floats. */
inline std::int64_t ulpDistance (float a, float b)
{
    const auto ordered = [] (float x) {
        std::int32_t i;
        std::memcpy (&i, &x, sizeof i);
        return i < 0 ? std::int64_t { INT32_MIN } - i : std::int64_t { i };
    };
    return std::llabs (ordered (a) - ordered (b));
}

inline ::testing::AssertionResult withinUlps (float actual, float expected, int ulps = 4)
{
    if (ulpDistance (actual, expected) <= ulps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is " << ulpDistance (actual, expected)
                                         << " ulps from " << expected;
}

/** Identical bits, except that any NaN equals any other NaN. */
inline bool sameValue (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof a) == 0;
}

inline bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace engine_test
