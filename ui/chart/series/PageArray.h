// A growable array of trivially copyable values in a memory mapping of its own: growing never
// copies (the kernel moves the pages), and pages not yet written cost no memory. Address space
// can be reserved for a limit up front, so that growth up to it never even moves the pages, and
// pages can be made present ahead of writing, many at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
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
        : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)),
          present_(std::exchange(other.present_, 0)) {}
    PageArray& operator=(PageArray&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
            present_ = std::exchange(other.present_, 0);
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
        data_ = static_cast<T*>(p);
        bytes_ = bytes;
    }

    // Reserves address space for `limit` values in one mapping, keeping the current ones, so
    // that reserve() up to the limit does nothing more. Memory is taken only as pages are
    // written. Where the address space is not to be had (a limit on it), the array stays as it
    // was and reserve() grows it step by step.
    void reserveSpace(std::size_t limit) noexcept {
        if (limit <= capacity())
            return;
        const std::size_t bytes = pageRound(limit * sizeof(T));
        void* p = bytes >= kLargePage ? alignedRange(bytes) : MAP_FAILED;
        if (p == MAP_FAILED)
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return;
        if (data_ != nullptr &&
            mremap(data_, bytes_, bytes_, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
            munmap(p, bytes);
            return;
        }
        data_ = static_cast<T*>(p);
        bytes_ = bytes;
    }

    // Makes the pages of the first n values present before they are written, ahead by as much
    // as is there already, up to a few megabytes: one system call a step instead of a page fault
    // every 4 KiB, and a short array stays short. A hint only: where the kernel cannot, the
    // writes fault the pages in as usual.
    void prepare(std::size_t n) noexcept {
        const std::size_t wanted = std::min(n * sizeof(T), bytes_);
        if (wanted <= present_)
            return;
        const std::size_t ahead = std::min(wanted, kPresentStep);
        const std::size_t to = std::min(bytes_, pageRound(wanted + ahead));
        const std::size_t from = present_ / pageSize() * pageSize();
        if (populates().load(std::memory_order_relaxed) &&
            madvise(reinterpret_cast<char*>(data_) + from, to - from, kPopulateWrite) != 0 &&
            errno == EINVAL)
            populates().store(false, std::memory_order_relaxed);
        present_ = to;
    }

    // Gives back the memory of the values from n on, which are no longer needed; the space
    // stays, and reads zeros until written again.
    void discardFrom(std::size_t n) noexcept {
        const std::size_t from = pageRound(n * sizeof(T));
        if (from >= present_)
            return;
        madvise(reinterpret_cast<char*>(data_) + from, present_ - from, MADV_DONTNEED);
        present_ = from;
    }

    void release() noexcept {
        if (data_ != nullptr)
            munmap(data_, bytes_);
        data_ = nullptr;
        bytes_ = 0;
        present_ = 0;
    }

private:
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;
    static constexpr std::size_t kPresentStep = std::size_t{8} << 20;
    // Linux 5.14 and later; older kernels refuse it with EINVAL.
    static constexpr int kPopulateWrite = 23;

    static std::atomic<bool>& populates() {
        static std::atomic<bool> kernelHasIt{true};
        return kernelHasIt;
    }

    static std::size_t pageSize() {
        static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        return page;
    }
    static std::size_t pageRound(std::size_t bytes) {
        return (bytes + pageSize() - 1) / pageSize() * pageSize();
    }

    // A fresh mapping of `bytes` that starts on a large page boundary, or MAP_FAILED.
    static void* alignedRange(std::size_t bytes) {
        void* wide = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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
    // Bytes from the start made present by prepare().
    std::size_t present_ = 0;
};

} // namespace chart
