/** Cost of the engine: 512-sample stereo blocks at 48 kHz in each freeze state, and the
    engine's transform next to FFTW's. */

#include "engine/FreezeEngine.h"
#include "engine/Transform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64)
    #include <xmmintrin.h>
    #define ZADAZOR_BENCH_SSE 1
#else
    #define ZADAZOR_BENCH_SSE 0
#endif

namespace
{
using namespace zadazor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::vector<float> noise (std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> values (n);
    for (auto& v : values)
        v = dist (rng);
    return values;
}

/** Streams noise blocks through the engine, restoring the input before each block so
    that every iteration sees the same kind of signal. */
class BlockRunner
{
public:
    BlockRunner() : sourceLeft (noise (blockSize, 1)), sourceRight (noise (blockSize, 2)), left (blockSize), right (blockSize) {}

    void run (FreezeEngine& engine, const EngineParameters& p)
    {
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        engine.processBlock (left.data(), right.data(), blockSize, p);
    }

    float lastSample() const { return left.back() + right.back(); }

private:
    std::vector<float> sourceLeft, sourceRight, left, right;
};

std::vector<std::complex<float>> fftInput()
{
    const auto values = noise (2 * frameSize, 3);
    std::vector<std::complex<float>> frame (frameSize);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = { values[2 * i], values[2 * i + 1] };
    return frame;
}

/** FFTW's in-place 2048-point complex forward transform, fed a fresh copy of the same frame
    each time so that the data does not grow without bound; the copy is part of its cost. */
class FftwTransform
{
public:
    FftwTransform()
        : input (fftInput()),
          buffer (fftwf_alloc_complex (frameSize)),
          plan (fftwf_plan_dft_1d (frameSize, buffer, buffer, FFTW_FORWARD, FFTW_MEASURE))
    {
    }

    ~FftwTransform()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (buffer);
    }

    FftwTransform (const FftwTransform&) = delete;
    FftwTransform& operator= (const FftwTransform&) = delete;

    float run()
    {
        std::copy (input.begin(), input.end(), reinterpret_cast<std::complex<float>*> (buffer));
        fftwf_execute (plan);
        return buffer[1][0];
    }

private:
    std::vector<std::complex<float>> input;
    fftwf_complex* buffer;
    fftwf_plan plan;
};

/** CPU seconds of one FFTW transform, timed once per run: the median of several batches,
    comparable with the average that the benchmarks report. The states also report their
    cost in these transforms, which moves less with the machine's load than their time does. */
double fftwTransformSeconds()
{
    static const double seconds = [] {
        constexpr int transformsPerBatch = 500;
        FftwTransform fftw;
        std::vector<double> batchSeconds (31);
        float sink = 0.0f;

        for (auto& batch : batchSeconds)
        {
            const std::clock_t start = std::clock();
            for (int i = 0; i < transformsPerBatch; ++i)
                sink += fftw.run();
            batch = static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC / transformsPerBatch;
        }

        benchmark::DoNotOptimize (sink);
        const auto middle = batchSeconds.begin() + static_cast<std::ptrdiff_t> (batchSeconds.size() / 2);
        std::nth_element (batchSeconds.begin(), middle, batchSeconds.end());
        return *middle;
    }();

    return seconds;
}

void measureBlocks (benchmark::State& state, FreezeEngine& engine, BlockRunner& runner, const EngineParameters& p)
{
    const std::clock_t start = std::clock();

    for (auto _ : state)
    {
        runner.run (engine, p);
        benchmark::DoNotOptimize (runner.lastSample());
    }

    const auto seconds = static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;

    // Seconds of audio per second of CPU time (rate counters divide by CPU time).
    state.counters["realtime_factor"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);

    // CPU time per block over the time of one FFTW transform.
    state.counters["fftw_transforms"] = seconds / static_cast<double> (state.iterations()) / fftwTransformSeconds();
}

/** Measures blocks at `rate` after `settleBlocks` blocks with the same parameters, once
    the engine shows `expected`. */
void measureState (benchmark::State& state, SimdLevel level, float shift, float blur, float freeze, int settleBlocks,
                   EngineStatus expected, double rate = sampleRate)
{
    auto engine = std::make_unique<FreezeEngine> (level);
    const EngineParameters p { 1.0f, blur, shift, freeze };
    engine->reset (rate, p);
    BlockRunner runner;
    for (int i = 0; i < settleBlocks; ++i)
        runner.run (*engine, p);

    if (engine->status() != expected)
        state.SkipWithError ("the engine is not in the state under test");

    measureBlocks (state, *engine, runner, p);
}

void BM_LiveBlur0 (benchmark::State& state, SimdLevel level) { measureState (state, level, 0.0f, 0.0f, 0.0f, 8, EngineStatus::Ready); }
void BM_LiveBlur1 (benchmark::State& state, SimdLevel level) { measureState (state, level, 0.0f, 1.0f, 0.0f, 8, EngineStatus::Ready); }

void BM_HoldingBlur1Shift7 (benchmark::State& state, SimdLevel level)
{
    // The capture comes at hop 8 and the crossfade takes 10 hops: 16 blocks hold fully.
    measureState (state, level, 7.0f, 1.0f, 1.0f, 16, EngineStatus::Holding);
}

void BM_Crossfading (benchmark::State& state, SimdLevel level)
{
    // At 10 GHz a crossfade would take two million hops, so every measured hop is
    // mid-fade and runs both the live and the held path, as a real 48 kHz crossfade does
    // for its ten hops; the work of a hop does not depend on the rate.
    measureState (state, level, 7.0f, 1.0f, 1.0f, 6, EngineStatus::Holding, 1.0e10);
}

// Both transform benchmarks copy a fresh frame in before each transform, so that the
// data does not grow without bound; the copy is part of both figures.
void BM_EngineFftForward (benchmark::State& state, SimdLevel level)
{
    auto transform = std::make_unique<Transform> (level);
    const auto input = fftInput();
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), transform->buffer());
        transform->fftInPlace (false);
        benchmark::DoNotOptimize (transform->buffer()[1]);
    }
}

void BM_FftwForward (benchmark::State& state)
{
    FftwTransform fftw;
    for (auto _ : state)
        benchmark::DoNotOptimize (fftw.run());
}
} // namespace

BENCHMARK_CAPTURE (BM_LiveBlur0, widest, widestSimdLevel());
BENCHMARK_CAPTURE (BM_LiveBlur1, widest, widestSimdLevel());
BENCHMARK_CAPTURE (BM_HoldingBlur1Shift7, widest, widestSimdLevel());
BENCHMARK_CAPTURE (BM_Crossfading, widest, widestSimdLevel());
BENCHMARK_CAPTURE (BM_EngineFftForward, widest, widestSimdLevel());
BENCHMARK (BM_FftwForward);

int main (int argc, char** argv)
{
#if ZADAZOR_BENCH_SSE
    // The plug-in flushes denormals around every block; measure under the same mode.
    _mm_setcsr (_mm_getcsr() | 0x8040u);
#endif

    // Every width this CPU has too, to see what each one gains.
    using Measure = void (*) (benchmark::State&, SimdLevel);
    const std::pair<const char*, Measure> measures[] {
        { "BM_LiveBlur0", BM_LiveBlur0 },
        { "BM_LiveBlur1", BM_LiveBlur1 },
        { "BM_HoldingBlur1Shift7", BM_HoldingBlur1Shift7 },
        { "BM_Crossfading", BM_Crossfading },
        { "BM_EngineFftForward", BM_EngineFftForward },
    };

    for (const auto& [name, measure] : measures)
        for (const auto level : { SimdLevel::plain, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512 })
            if (usableSimdLevel (level) == level)
                benchmark::RegisterBenchmark ((std::string (name) + "/" + simdLevelName (level)).c_str(), measure, level);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
