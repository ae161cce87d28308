// Address space and memory set aside while there is some, and given back when an allocation has
// failed: a run that filled the memory to its limit stops, and the window must still be able to
// paint its charts and say what happened. Held untouched, it costs no resident memory.
#pragma once

#include <cstddef>

class MemoryReserve {
public:
    static constexpr std::size_t kBytes = std::size_t{32} << 20;

    // Takes the reserve at once, if it can.
    MemoryReserve() noexcept;
    ~MemoryReserve();
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;

    // Takes the reserve again if it was given back; false when the memory is not there.
    bool take() noexcept;
    void release() noexcept;
    bool held() const noexcept { return block_ != nullptr; }

private:
    void* block_ = nullptr;
};
