/** Proves that block processing never touches the heap, in every state of the freeze.
    This binary replaces the global allocation functions to count every allocation. */

#include "EngineTestSupport.h"

#include "AllocationCounter.h"

#include <array>

namespace
{
using namespace engine_test;

TEST (EngineRealTimeSafety, ProcessBlockNeverAllocatesInAnyState)
{
    std::unique_ptr<FreezeEngine> engine;
    {
        const AllocationCounter::Scope construction;
        engine = makeEngine (48000.0, { 1.0f, 0.0f, 7.0f, 0.0f });
        ASSERT_GT (construction.allocations(), 0u) << "the counter sees the engine's own allocation";
    }
    auto signal = noise (512, 61);

    struct Phase
    {
        int blocks;
        Params params;
    };

    // Live, waiting, capture, holding with blur and shift, releasing, live with blur.
    const std::array<Phase, 5> phases { {
        { 3, { 1.0f, 0.0f, 7.0f, 1.0f } },
        { 12, { 0.7f, 1.0f, 7.0f, 1.0f } },
        { 8, { 0.7f, 1.0f, -5.0f, 0.0f } },
        { 6, { 1.0f, 0.5f, 0.0f, 0.0f } },
        { 4, { 1.0f, 0.0f, 0.0f, 1.0f } },
    } };

    std::array<bool, 4> seen {};
    ScopedFlushDenormals ftz;
    std::size_t during = 0;

    for (const auto& phase : phases)
    {
        for (int b = 0; b < phase.blocks; ++b)
        {
            const auto& p = phase.params;
            const AllocationCounter::Scope scope;
            engine->processBlock (signal.left.data(), signal.right.data(), 512, p);
            during += scope.allocations();
            seen[static_cast<std::size_t> (engine->status())] = true;
        }
    }

    EXPECT_EQ (during, 0u);
    EXPECT_EQ (seen, (std::array<bool, 4> { true, true, true, true })) << "every status was reached";
}
} // namespace
