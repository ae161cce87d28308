// What the frames hand over to be destroyed later: all of it is destroyed, in the order handed
// over, on the release thread where there is one and at once on the caller's where there is not;
// wait() returns only when nothing is left, and ending the release destroys what it still holds.
#include "LaterRelease.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Which probes were destroyed, in order, and on which thread.
struct Record {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

// Records its own destruction, after a pause of its own; a probe moved from records nothing.
class Probe {
public:
    Probe(std::shared_ptr<Record> record, int index, std::chrono::milliseconds pause)
        : record_(std::move(record)), index_(index), pause_(pause) {}
    Probe(Probe&& other) noexcept
        : record_(std::exchange(other.record_, nullptr)), index_(other.index_),
          pause_(other.pause_) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    Probe& operator=(Probe&&) = delete;
    ~Probe() {
        if (!record_)
            return;
        std::this_thread::sleep_for(pause_);
        const std::lock_guard lock(record_->mutex);
        record_->order.push_back(index_);
        record_->threads.push_back(std::this_thread::get_id());
    }

private:
    std::shared_ptr<Record> record_;
    int index_;
    std::chrono::milliseconds pause_;
};

struct Case {
    const char* name;
    bool ownThread;
    // Which probe takes 150 ms to destroy, if any; the others take no time.
    int slow;
    // Whether the release ends right after the probes are handed over, instead of waiting.
    bool endAtOnce;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

constexpr int kProbes = 5;

class LaterRelease : public testing::TestWithParam<Case> {};

TEST_P(LaterRelease, DestroysAllInOrderOnItsThreadOrAtOnce) {
    const Case& c = GetParam();
    const auto record = std::make_shared<Record>();
    auto release = std::make_unique<chart::LaterRelease>(c.ownThread);
    for (int k = 0; k < kProbes; ++k) {
        release->release(Probe(record, k, std::chrono::milliseconds(k == c.slow ? 150 : 0)));
        if (!c.ownThread) {
            const std::lock_guard lock(record->mutex);
            EXPECT_EQ(record->order.size(), static_cast<std::size_t>(k + 1))
                << "not destroyed at once";
        }
    }
    if (c.endAtOnce)
        release.reset();
    else
        release->wait();
    const std::lock_guard lock(record->mutex);
    std::vector<int> expected;
    for (int k = 0; k < kProbes; ++k)
        expected.push_back(k);
    EXPECT_EQ(record->order, expected);
    for (const std::thread::id thread : record->threads)
        EXPECT_EQ(thread == std::this_thread::get_id(), !c.ownThread);
}

INSTANTIATE_TEST_SUITE_P(Releases, LaterRelease,
                         testing::Values(Case{"OnItsThread", true, -1, false},
                                         Case{"WaitOutlastsTheLastOne", true, kProbes - 1, false},
                                         Case{"EndingDestroysTheRestOnItsThread", true, 0, true},
                                         Case{"AtOnceWithoutAThread", false, -1, false}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
