/*
 * Defines the C allocator's functions, which note the call and forward it to glibc. The total is
 * process-wide, but a call adds to it only while its own thread has a scope open. A Scope reports
 * how far the total has risen since it was opened.
 */
#include "AudioThreadAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

// glibc's own implementations, which these definitions forward to.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool countingThisThread = false;
std::atomic<std::size_t> calls { 0 };

// Runs inside malloc itself, so it must not allocate: that would lead straight back here.
void note()
{
    if (countingThisThread)
        calls.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size) noexcept
{
    note();
    return __libc_realloc (pointer, size);
}

void free (void* pointer) noexcept
{
    // Freeing null releases nothing, so it does not count as a heap call.
    if (pointer != nullptr)
        note();

    __libc_free (pointer);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    note();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    note();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}

AudioThreadAllocations::Scope::Scope() : start (::calls.load())
{
    countingThisThread = true;
}

AudioThreadAllocations::Scope::~Scope()
{
    countingThisThread = false;
}

std::size_t AudioThreadAllocations::Scope::calls() const
{
    // The :: picks the counter, since plain calls would name this member function.
    return ::calls.load() - start;
}
