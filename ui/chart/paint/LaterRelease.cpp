#include "LaterRelease.h"

#include "FrameThreads.h"

#include <system_error>

namespace chart {

LaterRelease& LaterRelease::shared() {
    static LaterRelease release(FrameThreads::wanted() > 0);
    return release;
}

LaterRelease::LaterRelease(bool ownThread) {
    if (!ownThread)
        return;
    try {
        thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
    } catch (const std::system_error&) {
        // No thread to be had: everything is destroyed at once.
    }
}

LaterRelease::~LaterRelease() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void LaterRelease::hand(std::shared_ptr<void> what) {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(what));
    }
    changed_.notify_all();
}

void LaterRelease::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void LaterRelease::serve(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Asked to stop, it still destroys what it holds: the queue is empty when it ends.
        changed_.wait(lock, stop, [this] { return !queue_.empty(); });
        if (queue_.empty())
            return;
        std::shared_ptr<void> what = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        what.reset();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace chart
