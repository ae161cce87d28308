// A failing allocator for the tests of this folder: while an object lives, every allocation of at
// least the given size fails as it would with the memory exhausted (malloc, calloc and realloc
// return null, so operator new throws, and anonymous mmap and mremap fail with ENOMEM), after the
// first `spared` of them have gone through. Smaller ones go through, so that the event loop keeps
// working. Linking FailingAllocations.cpp puts it in front of the C library's allocator for the
// whole program.
#pragma once

#include <cstddef>

class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t fromBytes, long spared = 0);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Allocations refused so far, by any object.
    static long refused();
};
