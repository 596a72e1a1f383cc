#pragma once

#include <cstddef>

/** Counts the C allocator's calls (malloc, free and their relatives) made on the thread that
    opens a scope, while the scope is open. The test binary defines the allocator functions
    itself, and the module loaded from the bundle resolves them to these definitions, so its
    allocations are counted too, operator new included. */
namespace AudioThreadAllocations
{
class Scope
{
public:
    Scope();
    ~Scope();

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

    std::size_t calls() const;

private:
    std::size_t start;
};
} // namespace AudioThreadAllocations
