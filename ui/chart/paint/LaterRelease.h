// Destroys what the frames no longer draw from on a thread of its own: giving the pages of lines
// of millions of points back to the system takes tens of milliseconds that the window need not
// wait for. Without that thread (under an address-space limit, or where none can be had) what it
// is handed is destroyed at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace chart {

class LaterRelease {
public:
    // The program's own, with a thread where there are frame threads.
    static LaterRelease& shared();

    explicit LaterRelease(bool ownThread);
    // Destroys what is still handed over, then ends the thread.
    ~LaterRelease();
    LaterRelease(const LaterRelease&) = delete;
    LaterRelease& operator=(const LaterRelease&) = delete;

    // Takes `what` over and destroys it later, in the order handed over.
    template <class T> void release(T what) { hand(std::make_shared<T>(std::move(what))); }
    // Returns once everything handed over before has been destroyed: a pass that writes fresh
    // pages waits for that first, as pages given back meanwhile hold up its page faults.
    void wait();

private:
    void hand(std::shared_ptr<void> what);
    void serve(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<void>> queue_;
    // Whether the thread is destroying what it took last.
    bool busy_ = false;
    std::jthread thread_;
};

} // namespace chart
