// A growable array of trivially copyable values in a memory mapping of its own: growing never
// copies (the kernel moves the pages), and pages not yet written cost no memory. Address space
// can be reserved for a limit up front, so that growth up to it never even moves the pages, with
// room before the first value too, into which the array can grow at its front; and pages can be
// made present ahead of writing, many at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace chart {

// Whether the process' address space has a limit: room reserved ahead is then address space the
// limit takes from the values themselves.
inline bool addressSpaceLimited() noexcept {
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
}

template <class T> class PageArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PageArray() = default;
    ~PageArray() { release(); }
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;
    PageArray(PageArray&& other) noexcept
        : base_(std::exchange(other.base_, nullptr)), data_(std::exchange(other.data_, nullptr)),
          bytes_(std::exchange(other.bytes_, 0)), present_(std::exchange(other.present_, 0)) {}
    PageArray& operator=(PageArray&& other) noexcept {
        if (this != &other) {
            release();
            base_ = std::exchange(other.base_, nullptr);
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
    // Values that fit from data() on, and before it.
    std::size_t capacity() const noexcept { return (bytes_ - frontBytes()) / sizeof(T); }
    std::size_t frontRoom() const noexcept { return frontBytes() / sizeof(T); }
    std::size_t mappedBytes() const noexcept { return bytes_; }

    // Moves the start of the array n values towards the front, into its front room: the values
    // stay where they are in memory, and are now at index i + n; the n new first ones are the
    // caller's to write.
    void growFront(std::size_t n) noexcept { data_ -= n; }

    // Makes room for at least n values, keeping the current ones. Small arrays double and large
    // ones grow by a quarter at least, so that many small reserves stay cheap (each is a system
    // call or two); the untouched tail is address space, not memory.
    void reserve(std::size_t n) {
        if (n <= capacity())
            return;
        const std::size_t step = bytes_ < kLargePage ? capacity() : capacity() / 4;
        const std::size_t wanted = frontBytes() + std::max(n, capacity() + step) * sizeof(T);
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = (wanted + page - 1) / page * page;
        void* p = MAP_FAILED;
        if (bytes >= kLargePage) {
            // On a large page boundary, so that large pages can back all of it; the old pages
            // move there without a copy.
            void* at = alignedRange(bytes);
            p = at == MAP_FAILED || base_ == nullptr
                    ? at
                    : mremap(base_, bytes_, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, at);
            if (p == MAP_FAILED && at != MAP_FAILED)
                munmap(at, bytes);
        }
        if (p == MAP_FAILED)
            p = base_ == nullptr ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : mremap(base_, bytes_, bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        moveTo(p, frontBytes());
        bytes_ = bytes;
    }

    // Reserves address space for `limit` values in one mapping, keeping the current ones, so
    // that reserve() up to the limit does nothing more, and for at least `front` values before
    // the first, so that growFront() up to that many does not move anything either. Memory is
    // taken only as pages are written. Under a limit on the address space the array gets no
    // front room; where the space is not to be had, it stays as it was and reserve() grows it
    // step by step.
    void reserveSpace(std::size_t limit, std::size_t front = 0) noexcept {
        if (front > 0 && pageSize() % sizeof(T) == 0 && frontRoom() == 0 &&
            !addressSpaceLimited() && place(std::max(limit, capacity()), front))
            return;
        if (limit > capacity())
            place(limit, 0);
    }

    // Makes the pages of the first n values present before they are written, ahead by as much
    // as is there already, up to a few megabytes: one system call a step instead of a page fault
    // every 4 KiB, and a short array stays short; those before `from` are left to the writes.
    // A hint only: where the kernel cannot, the writes fault the pages in as usual.
    void prepare(std::size_t n, std::size_t from = 0) noexcept {
        const std::size_t wanted = std::min(frontBytes() + n * sizeof(T), bytes_);
        if (wanted <= present_)
            return;
        const std::size_t ahead = std::min((n - std::min(n, from)) * sizeof(T), kPresentStep);
        const std::size_t to = std::min(bytes_, pageRound(wanted + ahead));
        const std::size_t start =
            std::max(present_, frontBytes() + from * sizeof(T)) / pageSize() * pageSize();
        if (start < to && populates().load(std::memory_order_relaxed) &&
            madvise(base_ + start, to - start, kPopulateWrite) != 0 && errno == EINVAL)
            populates().store(false, std::memory_order_relaxed);
        present_ = to;
    }

    // Gives back the memory of the values from n on, which are no longer needed; the space
    // stays, and reads zeros until written again.
    void discardFrom(std::size_t n) noexcept {
        const std::size_t from = pageRound(frontBytes() + n * sizeof(T));
        if (from >= present_)
            return;
        madvise(base_ + from, present_ - from, MADV_DONTNEED);
        present_ = from;
    }

    // Gives back the memory of the whole pages that hold only values before n (and room before
    // the first), which are no longer needed; they read zeros from then on.
    void discardBefore(std::size_t n) noexcept {
        const std::size_t from = frontBytes() / pageSize() * pageSize();
        const std::size_t to = (frontBytes() + n * sizeof(T)) / pageSize() * pageSize();
        if (to > from)
            madvise(base_ + from, to - from, MADV_DONTNEED);
    }

    void release() noexcept {
        if (base_ != nullptr)
            munmap(base_, bytes_);
        base_ = nullptr;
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

    std::size_t frontBytes() const noexcept {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(data_) -
                                        reinterpret_cast<const char*>(base_));
    }

    // The values into the mapping at p, `front` bytes after its start.
    void moveTo(void* p, std::size_t front) noexcept {
        base_ = static_cast<char*>(p);
        data_ = reinterpret_cast<T*>(base_ + front);
    }

    // The array in a fresh mapping of room for `limit` values after `front` bytes or more (a
    // multiple of the page, or of the large page for a large front); false, with nothing
    // changed, where it cannot be had.
    bool place(std::size_t limit, std::size_t front) noexcept {
        const std::size_t frontBytes =
            front == 0 ? 0
                       : (front * sizeof(T) >= kLargePage ? roundUp(front * sizeof(T), kLargePage)
                                                          : pageRound(front * sizeof(T)));
        const std::size_t bytes = frontBytes + pageRound(limit * sizeof(T));
        void* p = bytes >= kLargePage ? alignedRange(bytes) : MAP_FAILED;
        if (p == MAP_FAILED)
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return false;
        char* at = static_cast<char*>(p) + frontBytes;
        // The current values' pages move over (an array placed once already has its front room,
        // and is not placed again); they start on a page, and so does the room after the front.
        if (base_ != nullptr &&
            (frontRoom() != 0 ||
             mremap(base_, bytes_, bytes_, MREMAP_MAYMOVE | MREMAP_FIXED, at) == MAP_FAILED)) {
            munmap(p, bytes);
            return false;
        }
        present_ = present_ == 0 ? 0 : present_ + frontBytes;
        moveTo(p, frontBytes);
        bytes_ = bytes;
        return true;
    }

    static std::size_t roundUp(std::size_t bytes, std::size_t unit) {
        return (bytes + unit - 1) / unit * unit;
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

    // The mapping, and the first value inside it.
    char* base_ = nullptr;
    T* data_ = nullptr;
    std::size_t bytes_ = 0;
    // Bytes from the start of the mapping made present by prepare().
    std::size_t present_ = 0;
};

} // namespace chart
