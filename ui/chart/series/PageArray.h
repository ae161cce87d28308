// A growable array of trivially copyable values in a memory mapping of its own: growing never
// copies (the kernel moves the pages), and pages not yet written cost no memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace chart {

template <class T> class PageArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PageArray() = default;
    ~PageArray() { release(); }
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;
    PageArray(PageArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
    PageArray& operator=(PageArray&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
        }
        return *this;
    }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    std::size_t capacity() const noexcept { return bytes_ / sizeof(T); }
    std::size_t mappedBytes() const noexcept { return bytes_; }

    // Makes room for at least n values, keeping the current ones. Small arrays double and large
    // ones grow by a quarter at least, so that many small reserves stay cheap (each is a system
    // call or two); the untouched tail is address space, not memory.
    void reserve(std::size_t n) {
        if (n <= capacity())
            return;
        const std::size_t step = bytes_ < kLargePage ? capacity() : capacity() / 4;
        const std::size_t wanted = std::max(n, capacity() + step) * sizeof(T);
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (wanted + page - 1) / page * page;
        void* p = MAP_FAILED;
        if (bytes >= kLargePage) {
            // On a large page boundary, so that large pages can back all of it; the old pages
            // move there without a copy.
            void* at = alignedRange(bytes);
            p = at == MAP_FAILED || data_ == nullptr
                    ? at
                    : mremap(data_, bytes_, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, at);
            if (p == MAP_FAILED && at != MAP_FAILED)
                munmap(at, bytes);
        }
        if (p == MAP_FAILED)
            p = data_ == nullptr ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        // Large pages where the kernel allows them: a long series then costs a few page faults
        // instead of one per 4 KiB, which would dominate the time of filling it.
        if (bytes >= kLargePage)
            madvise(p, bytes, MADV_HUGEPAGE);
        data_ = static_cast<T*>(p);
        bytes_ = bytes;
    }

    void release() noexcept {
        if (data_ != nullptr)
            munmap(data_, bytes_);
        data_ = nullptr;
        bytes_ = 0;
    }

private:
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;

    // A fresh mapping of `bytes` that starts on a large page boundary, or MAP_FAILED.
    static void* alignedRange(std::size_t bytes) {
        void* wide = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (wide == MAP_FAILED)
            return MAP_FAILED;
        const auto start = reinterpret_cast<std::uintptr_t>(wide);
        const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
        if (aligned > start)
            munmap(wide, aligned - start);
        const std::size_t tail = start + bytes + kLargePage - (aligned + bytes);
        if (tail > 0)
            munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        return reinterpret_cast<void*>(aligned);
    }

    T* data_ = nullptr;
    std::size_t bytes_ = 0;
};

} // namespace chart
