/*
 * Defines the allocation functions under their standard names, so that the program's calls arrive
 * here first. Each asks one shared test whether to fail; otherwise it hands the request to the C
 * library's allocator or straight to the kernel. The object's constructor and destructor only set
 * the atomics that this test reads. free is not replaced, since the blocks are the library's own.
 */
#include "FailingAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// The C library's own allocator, which it exports under these names.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

namespace {

// At its maximum no real request is refused. Initialised at compile time, as malloc may run before
// any constructor does.
std::atomic<std::size_t> threshold{std::numeric_limits<std::size_t>::max()};
std::atomic<long> refusals{0};
std::atomic<long> spare{0};

bool refuse(std::size_t size) {
    if (size < threshold.load(std::memory_order_relaxed))
        return false;
    // fetch_sub returns the old value: with 2 spared, two large requests see 2 and 1 and pass, and
    // the third sees 0 and is refused.
    if (spare.fetch_sub(1, std::memory_order_relaxed) > 0)
        return false;
    refusals.fetch_add(1, std::memory_order_relaxed);
    errno = ENOMEM;
    return true;
}

} // namespace

FailingAllocations::FailingAllocations(std::size_t fromBytes, long spared) {
    spare = spared;
    threshold = fromBytes;
}

FailingAllocations::~FailingAllocations() {
    // Goes back to the maximum, not to an earlier object's threshold, so objects must not overlap.
    threshold = std::numeric_limits<std::size_t>::max();
}

long FailingAllocations::refused() {
    return refusals;
}

extern "C" {

void* malloc(std::size_t size) {
    return refuse(size) ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        return __libc_calloc(count, size); // the library reports the overflow
    return refuse(count * size) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    return refuse(size) ? nullptr : __libc_realloc(pointer, size);
}

// The C library's own allocator maps memory through its internal entry points, not these.
void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
    if ((flags & MAP_ANONYMOUS) && refuse(length))
        return MAP_FAILED;
    // A raw system call, because mmap by name would call this function again.
    return reinterpret_cast<void*>(
        syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

void* mmap64(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
    return mmap(address, length, protection, flags, fd, offset);
}

void* mremap(void* old, std::size_t oldLength, std::size_t newLength, int flags, ...) {
    void* at = nullptr;
    if (flags & MREMAP_FIXED) {
        va_list rest;
        va_start(rest, flags);
        at = va_arg(rest, void*);
        va_end(rest);
    }
    // Only growth can be refused, judged by the whole new length.
    if (newLength > oldLength && refuse(newLength))
        return MAP_FAILED;
    return reinterpret_cast<void*>(syscall(SYS_mremap, old, oldLength, newLength, flags, at));
}

} // extern "C"
