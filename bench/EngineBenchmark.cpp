/** Cost of the engine: 512-sample stereo blocks at 48 kHz in each freeze state, and the
    engine's transform next to FFTW's. */

#include "engine/FreezeEngine.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <xmmintrin.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Params
{
    float mix, blur, shift, freeze;
};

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

    void run (FreezeEngine& engine, const Params& p)
    {
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        engine.processBlock (left.data(), right.data(), blockSize, p.mix, p.blur, p.shift, p.freeze);
    }

    float lastSample() const { return left.back() + right.back(); }

private:
    std::vector<float> sourceLeft, sourceRight, left, right;
};

void measureBlocks (benchmark::State& state, FreezeEngine& engine, BlockRunner& runner, const Params& p)
{
    for (auto _ : state)
    {
        runner.run (engine, p);
        benchmark::DoNotOptimize (runner.lastSample());
    }

    // Seconds of audio per second of CPU time (rate counters divide by CPU time).
    state.counters["realtime_factor"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

/** Measures blocks after `settleBlocks` blocks with the same parameters; `ready` checks
    that the engine has reached the state under test. */
template <typename Ready>
void measureState (benchmark::State& state, float shift, float blur, float freeze, int settleBlocks, Ready&& ready)
{
    auto engine = std::make_unique<FreezeEngine>();
    engine->reset (sampleRate, shift, blur, 1.0f);
    BlockRunner runner;
    const Params p { 1.0f, blur, shift, freeze };
    for (int i = 0; i < settleBlocks; ++i)
        runner.run (*engine, p);

    if (! ready (*engine))
        state.SkipWithError ("the engine is not in the state under test");

    measureBlocks (state, *engine, runner, p);
}

bool live (FreezeEngine& engine) { return engine.status.load() == Ready; }

void BM_LiveBlur0 (benchmark::State& state) { measureState (state, 0.0f, 0.0f, 0.0f, 8, live); }
void BM_LiveBlur1 (benchmark::State& state) { measureState (state, 0.0f, 1.0f, 0.0f, 8, live); }

void BM_HoldingBlur1Shift7 (benchmark::State& state)
{
    measureState (state, 7.0f, 1.0f, 1.0f, 16, [] (FreezeEngine& engine)
                  { return engine.status.load() == Holding && engine.heldAmount == 1.0f; });
}

void BM_Crossfading (benchmark::State& state)
{
    // A real crossfade lasts ten hops; once half-way, a step too small to move heldAmount
    // keeps every measured hop mid-fade, running both the live and the held path.
    measureState (state, 7.0f, 1.0f, 1.0f, 6, [] (FreezeEngine& engine)
                  {
                      engine.heldStep = 1e-9f;
                      return engine.heldAmount > 0.0f && engine.heldAmount < 1.0f;
                  });
}

std::vector<std::complex<float>> fftInput()
{
    const auto values = noise (2 * FreezeEngine::frameSize, 3);
    std::vector<std::complex<float>> frame (FreezeEngine::frameSize);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = { values[2 * i], values[2 * i + 1] };
    return frame;
}

// Both transform benchmarks copy a fresh frame in before each transform, so that the
// data does not grow without bound; the copy is part of both figures.
void BM_EngineFftForward (benchmark::State& state)
{
    auto engine = std::make_unique<FreezeEngine>();
    const auto input = fftInput();
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), engine->fftBuffer);
        engine->fftInPlace (false);
        benchmark::DoNotOptimize (engine->fftBuffer[1]);
    }
}

void BM_FftwForward (benchmark::State& state)
{
    const auto input = fftInput();
    auto* buffer = fftwf_alloc_complex (FreezeEngine::frameSize);
    const auto plan = fftwf_plan_dft_1d (FreezeEngine::frameSize, buffer, buffer, FFTW_FORWARD, FFTW_MEASURE);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), reinterpret_cast<std::complex<float>*> (buffer));
        fftwf_execute (plan);
        benchmark::DoNotOptimize (buffer[1][0]);
    }

    fftwf_destroy_plan (plan);
    fftwf_free (buffer);
}
} // namespace

BENCHMARK (BM_LiveBlur0);
BENCHMARK (BM_LiveBlur1);
BENCHMARK (BM_HoldingBlur1Shift7);
BENCHMARK (BM_Crossfading);
BENCHMARK (BM_EngineFftForward);
BENCHMARK (BM_FftwForward);

int main (int argc, char** argv)
{
    // The plug-in flushes denormals around every block; measure under the same mode.
    _mm_setcsr (_mm_getcsr() | 0x8040u);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
