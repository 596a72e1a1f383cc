/*
 * Replaces the global operator new and delete so that a test can count one thread's allocations.
 * The new operators end in allocate or allocateAligned, which add to a shared total only while the
 * calling thread's flag is set. A Scope remembers the total, sets the flag and later reports the
 * difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Only the thread that opened a scope counts: the framework's own threads (a message or timer
// thread in JUCE 8) may allocate at the same moment, and they are not the audio thread.
thread_local bool counting = false;
// Shared by all threads, unlike the flag, so scopes open on two threads at once see each other's
// allocations.
std::atomic<std::size_t> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);

    // malloc (0) may return null, which would pass for a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);

    const auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 =
    // 128.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;

    throw std::bad_alloc();
}
} // namespace

std::size_t AllocationCounter::count()
{
    return allocations.load();
}

AllocationCounter::Scope::Scope() : start (count())
{
    counting = true;
}

AllocationCounter::Scope::~Scope()
{
    counting = false;
}

std::size_t AllocationCounter::Scope::allocations() const
{
    return count() - start;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // clang-format off
    try { return allocate (size); } catch (...) { return nullptr; }
    // clang-format on
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    // clang-format off
    try { return allocate (size); } catch (...) { return nullptr; }
    // clang-format on
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Memory from both malloc and aligned_alloc goes back through free, so every form of delete can
// share it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
