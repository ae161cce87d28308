#include "MemoryReserve.h"

#include <sys/mman.h>

MemoryReserve::MemoryReserve() noexcept {
    take();
}

MemoryReserve::~MemoryReserve() {
    release();
}

bool MemoryReserve::take() noexcept {
    if (block_ != nullptr)
        return true;
    // Writable, so that a system that counts what it has promised counts it too; never touched,
    // so that no page of it is ever resident.
    void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    block_ = block == MAP_FAILED ? nullptr : block;
    return block_ != nullptr;
}

void MemoryReserve::release() noexcept {
    if (block_ != nullptr)
        munmap(block_, kBytes);
    block_ = nullptr;
}
