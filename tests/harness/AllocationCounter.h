#pragma once

#include <atomic>
#include <cstddef>

/** Counts every use of the global allocation functions on the thread that has a scope open.
    The replacement operators live in AllocationCounter.cpp, so only the test binary that
    links it is affected. */
namespace AllocationCounter
{
std::size_t count();

class Scope
{
public:
    Scope();
    ~Scope();
    std::size_t allocations() const;

private:
    std::size_t start;
};
} // namespace AllocationCounter
