/** The engine against a plain, literal implementation of the same algorithm, bit for bit,
    through every state, with parameters moving and blocks of every size. */

#include "LiteralModel.h"
#include "EngineTestSupport.h"

namespace
{
using namespace engine_test;

struct Block
{
    int size;
    Params params;
};

// Programme material: two drifting partials, a little noise, and a silent gap so that the
// capture also meets near-silent bins.
Stereo material (std::size_t n, std::uint32_t seed)
{
    auto s = noise (n, seed, 0.05f);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto t = static_cast<double> (i);
        const bool gap = i > n / 3 && i < n / 3 + 6000;
        const auto l = 0.45 * std::sin (2.0 * pi * (0.0213 + 1e-8 * t) * t) + 0.2 * std::sin (2.0 * pi * 0.1177 * t);
        const auto r = 0.35 * std::sin (2.0 * pi * 0.0319 * t + 0.3) + 0.25 * std::sin (2.0 * pi * 0.00731 * t);
        s.left[i] = gap ? 0.0f : s.left[i] + static_cast<float> (l);
        s.right[i] = gap ? 0.0f : s.right[i] + static_cast<float> (r);
    }
    return s;
}

/** The engine at every vector width it can run at on this CPU. */
class LiteralModel : public AtEveryWidth<>
{
};

TEST_P (LiteralModel, EngineMatchesItBitForBitThroughEveryState)
{
    constexpr std::size_t length = 48000 * 6;
    const auto input = material (length, 2024);

    auto engine = std::make_unique<FreezeEngine> (level());
    ASSERT_EQ (engine->simdLevel(), level());
    engine->reset (48000.0, { 0.35f, 0.24f, 0.0f, 0.0f });
    auto model = std::make_unique<literal_model::Model>();
    model->reset (48000.0, 0.0f, 0.24f, 0.35f);

    std::mt19937 random (17);
    std::uniform_int_distribution<int> blockSize (1, 1500);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    Stereo viaEngine = input, viaModel = input;
    ScopedFlushDenormals ftz;
    std::array<bool, 4> seen {};
    bool didReset = false;

    for (std::size_t pos = 0; pos < length;)
    {
        const auto n = std::min<std::size_t> (static_cast<std::size_t> (blockSize (random)), length - pos);
        const double seconds = static_cast<double> (pos) / 48000.0;

        // Freeze on early (waiting), off, on again (capture, hold), off (release), and so on;
        // shift and blur sweep while holding.
        const bool freeze = (seconds > 0.01 && seconds < 0.03) || (seconds > 0.6 && seconds < 2.2)
                            || (seconds > 2.4 && seconds < 2.45) || (seconds > 3.1 && seconds < 4.6)
                            || seconds > 5.5;
        Params p;
        p.freeze = freeze ? 1.0f : (unit (random) < 0.02f ? 0.5f : 0.0f);
        p.mix = seconds < 1.5 ? 0.35f + 0.6f * unit (random) : 1.0f;
        p.blur = seconds < 3.0 ? 0.24f : unit (random);
        p.shift = seconds < 1.0 ? 0.0f : -12.0f + 24.0f * unit (random);

        if (! didReset && seconds > 4.0)
        {
            engine->reset (44100.0, p);
            model->reset (44100.0, p.shift, p.blur, p.mix);
            didReset = true;
        }

        const auto count = static_cast<int> (n);
        engine->processBlock (viaEngine.left.data() + pos, viaEngine.right.data() + pos, count, p);
        model->processBlock (viaModel.left.data() + pos, viaModel.right.data() + pos, count, p.mix, p.blur, p.shift, p.freeze);

        ASSERT_EQ (static_cast<int> (engine->status()), model->status) << "at sample " << pos;
        seen[static_cast<std::size_t> (model->status)] = true;

        const auto& levels = engine->displayLevels();

        for (int band = 0; band < numBands; ++band)
        {
            ASSERT_TRUE (sameValue (levels.liveLevel (band), model->liveLevels[band])) << pos << " band " << band;
            ASSERT_TRUE (sameValue (levels.heldLevel (band), model->heldLevels[band])) << pos << " band " << band;
        }

        pos += n;
    }

    EXPECT_EQ (seen, (std::array<bool, 4> { true, true, true, true }));
    EXPECT_TRUE (sameBits (viaEngine.left, viaModel.left));
    EXPECT_TRUE (sameBits (viaEngine.right, viaModel.right));

    const auto& held = engine->heldFrame();

    for (int k = 0; k < numBins; ++k)
    {
        ASSERT_TRUE (sameValue (held.phases()[k], model->phase[k])) << k;
        ASSERT_TRUE (sameValue (held.phaseSteps()[k], model->phaseStep[k])) << k;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWidth, LiteralModel, everySimdLevel, simdLevelTestName);
} // namespace
