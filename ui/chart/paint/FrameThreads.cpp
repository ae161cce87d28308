#include "FrameThreads.h"

#include "PageArray.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <exception>
#ifdef __linux__
#include <pthread.h>
#endif

namespace chart {

namespace {

// How long a thread waits spinning for the next job before it sleeps: a frame's jobs are
// microseconds apart, frames milliseconds.
constexpr auto kSpin = std::chrono::microseconds(500);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits till `value` differs from `old`, spinning for a while first.
template <class T> T waitChange(const std::atomic<T>& value, T old) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int spins = 0;; ++spins) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old)
            return now;
        if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until)
            break;
        relax();
    }
    value.wait(old, std::memory_order_acquire);
    return value.load(std::memory_order_acquire);
}

constexpr std::uint64_t kItemBits = 32;
constexpr std::uint64_t kItemMask = (std::uint64_t{1} << kItemBits) - 1;

} // namespace

FrameThreads& FrameThreads::shared() {
    static FrameThreads threads(wanted());
    return threads;
}

std::size_t FrameThreads::wanted() {
    // Each thread that allocates gets an allocator arena of its own, with 64 MiB of address
    // space reserved for it: under a limit, 14 threads would take most of a gigabyte from the
    // points.
    if (addressSpaceLimited())
        return 0;
    return static_cast<std::size_t>(std::max(1, QThread::idealThreadCount() - 1));
}

FrameThreads::FrameThreads(std::size_t threads) {
    try {
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { serve(); });
    } catch (const std::exception&) {
        // The threads there are share the work.
    }
}

FrameThreads::~FrameThreads() {
    stop_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    threads_.clear();
}

void FrameThreads::serve() {
#ifdef __linux__
    pthread_setname_np(pthread_self(), "chart frame");
#endif
    std::uint64_t seen = 0;
    for (;;) {
        seen = waitChange(generation_, seen);
        if (stop_.load(std::memory_order_acquire))
            return;
        work(seen);
    }
}

void FrameThreads::work(std::uint64_t generation) {
    std::uint64_t next = next_.load(std::memory_order_acquire);
    for (;;) {
        if ((next >> kItemBits) != (generation & kItemMask) ||
            (next & kItemMask) >= items_.load(std::memory_order_relaxed))
            return;
        if (!next_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
            continue;
        const std::size_t item = next & kItemMask;
        try {
            (*job_)(item);
        } catch (...) {
            failed_[item] = std::current_exception();
        }
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 ==
            items_.load(std::memory_order_relaxed))
            done_.notify_all();
        next = next_.load(std::memory_order_acquire);
    }
}

void FrameThreads::run(std::size_t n, const std::function<void(std::size_t)>& f) {
    if (n == 0)
        return;
    const std::lock_guard lock(running_);
    failed_.assign(n, nullptr);
    job_ = &f;
    items_.store(n, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    const std::uint64_t generation = generation_.load(std::memory_order_relaxed) + 1;
    // Item 0 is the caller's own, so that it can use what only its thread may.
    next_.store(((generation & kItemMask) << kItemBits) + 1, std::memory_order_release);
    generation_.store(generation, std::memory_order_release);
    generation_.notify_all();
    try {
        f(0);
    } catch (...) {
        failed_[0] = std::current_exception();
    }
    done_.fetch_add(1, std::memory_order_acq_rel);
    work(generation);
    for (std::size_t finished = done_.load(std::memory_order_acquire); finished < n;)
        finished = waitChange(done_, finished);
    job_ = nullptr;
    for (const std::exception_ptr& e : failed_)
        if (e)
            std::rethrow_exception(e);
}

} // namespace chart
