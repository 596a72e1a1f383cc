/** Proves that block processing never touches the heap, in every state of the freeze.
    This binary replaces the global allocation functions to count every allocation. */

#include "EngineTestSupport.h"

#include <array>
#include <atomic>
#include <new>

namespace
{
std::atomic<long> allocations { 0 };

void* countedAllocation (std::size_t size, std::size_t alignment)
{
    allocations.fetch_add (1, std::memory_order_relaxed);

    if (alignment <= alignof (std::max_align_t))
        return std::malloc (std::max<std::size_t> (size, 1));

    const std::size_t rounded = (std::max<std::size_t> (size, 1) + alignment - 1) / alignment * alignment;
    return std::aligned_alloc (alignment, rounded);
}
} // namespace

void* operator new (std::size_t size)
{
    if (void* p = countedAllocation (size, alignof (std::max_align_t)))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size, alignof (std::max_align_t)); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size, alignof (std::max_align_t)); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* p = countedAllocation (size, static_cast<std::size_t> (alignment)))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
using namespace engine_test;

TEST (RealTimeSafety, ProcessBlockNeverAllocatesInAnyState)
{
    const long atStart = allocations.load();
    const auto engine = makeEngine (48000.0, 7.0f, 0.0f, 1.0f);
    ASSERT_GT (allocations.load(), atStart) << "the counter sees the engine's own allocation";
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
    const long before = allocations.load();

    for (const auto& phase : phases)
    {
        for (int b = 0; b < phase.blocks; ++b)
        {
            const auto& p = phase.params;
            engine->processBlock (signal.left.data(), signal.right.data(), 512, p.mix, p.blur, p.shift, p.freeze);
            seen[static_cast<std::size_t> (engine->status.load())] = true;
        }
    }

    const long during = allocations.load() - before;
    EXPECT_EQ (during, 0);
    EXPECT_EQ (seen, (std::array<bool, 4> { true, true, true, true })) << "every status was reached";
}
} // namespace
