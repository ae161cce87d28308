// Threads that share the work of one frame: a job's items run on all of them and on the caller at
// once. A frame's jobs come in quick succession, so between jobs the threads wait spinning for a
// moment before they sleep, and a job starts on all of them within microseconds.
#pragma once

#include "Spread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace chart {

class FrameThreads {
public:
    // The program's threads for frames, made at first use, as many as wanted() then.
    static FrameThreads& shared();
    // Threads for frames besides the caller: one fewer than the cores, and none under an
    // address-space limit, where each thread's allocator would reserve 64 MiB of it.
    static std::size_t wanted();

    // Starts up to `threads` threads; fewer where the system refuses more (a limit on threads).
    explicit FrameThreads(std::size_t threads);
    ~FrameThreads();
    FrameThreads(const FrameThreads&) = delete;
    FrameThreads& operator=(const FrameThreads&) = delete;

    // The threads a job runs on, the caller's included.
    std::size_t count() const { return threads_.size() + 1; }

    // Runs f(0) .. f(n - 1), each once: f(0) on the calling thread, the others on whichever
    // thread takes them; returns once all have run, and throws again the first exception any
    // threw. One job at a time: a caller waits for the job of another to end, and must not be
    // one of the threads.
    void run(std::size_t n, const std::function<void(std::size_t)>& f);
    // run() as a way for the series to share out a long pass; it must not outlive the threads.
    Spread spread() {
        return [this](std::size_t n, const std::function<void(std::size_t)>& f) { run(n, f); };
    }

private:
    void serve();
    // Takes and runs items of the job of `generation` while there are any.
    void work(std::uint64_t generation);

    std::mutex running_;
    // The job, published by the store to generation_ that follows its writes.
    const std::function<void(std::size_t)>* job_ = nullptr;
    // Read by a thread that looks for items after its job ended, while the next is set up.
    std::atomic<std::size_t> items_{0};
    std::vector<std::exception_ptr> failed_;
    // The job's generation in the top half and the next item in the bottom: an item is taken
    // only for the generation it belongs to.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stop_{false};
    // Plain threads: a QThread would open an event dispatcher, with its descriptor, that these
    // never use.
    std::vector<std::jthread> threads_;
};

} // namespace chart
