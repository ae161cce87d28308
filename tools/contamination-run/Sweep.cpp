/*
 * Worker threads take row numbers from one counter and format each run into blocks, while the
 * thread that called run() writes those blocks row after row. Both sides meet in a ring of slots
 * guarded by one mutex: row r uses slot r % window_ and is taken only when it is less than window_
 * rows ahead of the one being written, so two live rows do not share a slot. Workers wake the
 * writer for output, and the writer wakes them when it takes blocks or frees a slot. A stop, a
 * failed write or a worker's exception ends the writing, and the workers are joined before run()
 * returns.
 */
#include "Sweep.h"

#include "CsvSeries.h"
#include "RowSink.h"
#include "Shown.h"
#include "SummaryRows.h"
#include "SummarySeries.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/uio.h>
#include <thread>

namespace {

// How often the writing thread looks for output and asks the stop check while it waits.
constexpr std::chrono::milliseconds kStopPoll(10);
// The output of the run being written that wakes the writer before that.
constexpr std::size_t kWakeBytes = 1u << 20;

} // namespace

// A worker's output for one row, handed to the sweep block by block.
class Sweep::SlotSink : public RowSink {
public:
    SlotSink(Sweep& sweep, std::size_t row) : sweep_(sweep), row_(row) {}

protected:
    void take(std::string& rows) override { sweep_.submit(row_, rows); }

private:
    Sweep& sweep_;
    std::size_t row_;
};

// Rows and stop check are held by reference and must outlive the sweep. Four jobs give a window of
// 8 slots; window_ is declared before slots_, so its value is ready to size them.
Sweep::Sweep(const SweepRows& rows, const Settings& settings, std::FILE* out, std::FILE* err,
             const tool::StopCheck& stop)
    : rows_(rows), settings_(settings), out_(out), err_(err), stop_(stop),
      window_(2 * std::max(1u, settings.jobs)), slots_(window_) {}

void Sweep::submit(std::size_t row, std::string& rows) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[row % window_];
    slot.bytes += rows.size();
    slot.blocks.push_back(std::move(rows));
    rows.clear();
    // The caller gets back an empty string, with the capacity of an already written block when one
    // is spare.
    if (!spare_.empty()) {
        rows.swap(spare_.back());
        spare_.pop_back();
    }
    // The writer looks every few milliseconds anyway; woken for every block, it would spend
    // more time waking than writing.
    if (row == head_ && slot.bytes >= kWakeBytes)
        writerWake_.notify_one();
    // workerWake_ is shared by all workers, so each wake tests the condition again. The writer
    // needs no extra notice: for the row at head_ the block above already passed kWakeBytes, and
    // for a later row it finds the blocks when it gets there.
    while (slot.bytes > kRunBufferBytes && !stopping_.load()) {
        slot.waiting = true;
        workerWake_.wait(lock);
    }
    slot.waiting = false;
}

void Sweep::finish(std::size_t row, std::string& rows, model::RunRecord&& record) {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[row % window_];
    if (!rows.empty()) {
        slot.bytes += rows.size();
        slot.blocks.push_back(std::move(rows));
    }
    // The record and the last block are stored under the same lock as done, so a writer that sees
    // done sees the whole row.
    slot.record = std::move(record);
    slot.done = true;
    if (row == head_)
        writerWake_.notify_one();
}

void Sweep::runRow(std::size_t row) {
    const std::uint64_t number = rows_.number(row);
    const std::string prefix = std::to_string(number) + ',';
    model::RunOptions options;
    // The hook returns false once the sweep is stopping, which is how a stop reaches a run already
    // under way.
    options.hook = [this](const model::RunProgress&) { return !stopping_.load(); };
    options.maxPoints = settings_.maxPoints;
    options.stop = rows_.stop(row);

    SlotSink sink(*this, row);
    model::RunRecord record;
    if (settings_.summary) {
        std::array<model::SummarySeries, 3> phases;
        record =
            model::performRun(number, rows_.texts(row), phases[0], phases[1], phases[2], options);
        sink.rows() += summaryRows(prefix, phases);
    } else {
        sink.flush(); // reserves the first block
        CsvSeries soluble(prefix + "soluble,", sink), suspended(prefix + "suspended,", sink),
            total(prefix + "total,", sink);
        record = model::performRun(number, rows_.texts(row), soluble, suspended, total, options);
    }
    finish(row, sink.rows(), std::move(record));
}

void Sweep::work() {
    try {
        for (;;) {
            std::size_t row;
            {
                std::unique_lock lock(mutex_);
                // With a window of 8 and head_ at 3, row 10 may start but row 11 waits, because
                // its slot still belongs to row 3.
                workerWake_.wait(lock, [&] {
                    return stopping_.load() || next_ >= rows_.size() || next_ < head_ + window_;
                });
                if (stopping_.load() || next_ >= rows_.size())
                    return;
                row = next_++;
                // Set under the same lock as the claim, so that after a stop the writer can tell a
                // row whose output is still coming from one that nobody will run.
                slots_[row % window_].started = true;
            }
            runRow(row);
        }
    } catch (...) {
        // An exception leaving a thread would terminate the process, so the first one is kept here
        // for run() to rethrow. Both sides are woken because either may be waiting for this
        // worker.
        std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        stopping_ = true;
        workerWake_.notify_all();
        writerWake_.notify_all();
    }
}

void Sweep::stopAll() {
    // Changing the flag under the mutex keeps a worker from missing the wake between testing its
    // condition and falling asleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    workerWake_.notify_all();
}

void Sweep::askStop(Result& result) {
    // Once the check has returned a nonzero status it is not asked again, so the first status is
    // the one reported. The caller must not hold mutex_, since stopAll() locks it.
    if (result.stopStatus != 0 || !stop_)
        return;
    result.stopStatus = stop_();
    if (result.stopStatus != 0)
        stopAll();
}

void Sweep::writeBlock(const std::string& block, Result& result) {
    if (result.writeError != 0)
        return;
    // Cleared first so that an older errno is not reported as this failure; EIO stands in when
    // fwrite() sets none.
    errno = 0;
    if (std::fwrite(block.data(), 1, block.size(), out_) != block.size())
        result.writeError = errno != 0 ? errno : EIO;
}

void Sweep::writeBlocks(std::deque<std::string>& blocks, Result& result) {
    const int fd = fileno(out_);
    // A stream without a descriptor, such as one in memory, can only be written through stdio.
    if (fd < 0 || result.writeError != 0) {
        for (const std::string& block : blocks)
            writeBlock(block, result);
        return;
    }
    // Straight to the descriptor, several blocks a call: through the stream's buffer every byte
    // would be copied once more, and the writer would spend as long copying as the workers
    // spend formatting.
    if (std::fflush(out_) != 0) {
        result.writeError = errno != 0 ? errno : EIO;
        return;
    }
    std::vector<iovec> pieces;
    for (std::string& block : blocks)
        if (!block.empty())
            pieces.push_back({block.data(), block.size()});
    std::size_t first = 0;
    while (first < pieces.size()) {
        // At most 64 pieces go into one call, so 150 blocks take at least three.
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, 64));
        const ssize_t written = ::writev(fd, pieces.data() + first, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            result.writeError = errno;
            return;
        }
        // A short write leaves the rest of a block for the next call.
        auto left = static_cast<std::size_t>(written);
        // With pieces of 100 and 50 bytes and 120 written, the first is passed, left becomes 20,
        // and the second goes on at its byte 20 with 30 to go.
        while (first < pieces.size() && left >= pieces[first].iov_len)
            left -= pieces[first++].iov_len;
        if (left > 0) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
}

void Sweep::report(const model::RunRecord& record, Result& result) {
    const bool failed =
        record.outcome == model::RunOutcome::Error || record.outcome == model::RunOutcome::Budget;
    if (failed) {
        result.anyFailed = true;
        // The run's rows come first where both streams go to one terminal or file.
        std::fflush(out_);
        const std::string line = "contamination-run: run " + std::to_string(record.number) + ": " +
                                 shown(record.message) + "\n";
        std::fwrite(line.data(), 1, line.size(), err_);
    }
    if (settings_.keepRecords)
        result.records.push_back(record);
}

void Sweep::writeInOrder(Result& result) {
    std::unique_lock lock(mutex_);
    while (head_ < rows_.size() && result.writeError == 0 && !failure_) {
        Slot& slot = slots_[head_ % window_];
        // No worker starts a row after a stop, so waiting for this one would not end.
        if (stopping_.load() && !slot.started)
            break;
        if (slot.blocks.empty() && !slot.done) {
            // The timeout lets the stop check be asked even when a long run delivers nothing. The
            // lock is released around it because a stop locks the mutex again.
            writerWake_.wait_for(lock, kStopPoll);
            lock.unlock();
            askStop(result);
            lock.lock();
            continue;
        }
        // The blocks are swapped out so that the write runs without the lock and the row's worker
        // can add more meanwhile.
        std::deque<std::string> blocks;
        blocks.swap(slot.blocks);
        slot.bytes = 0;
        if (slot.waiting)
            workerWake_.notify_all();
        // Read under the lock together with the blocks: if it is true, these are the row's last
        // blocks, and no worker touches the slot until head_ moves on, so report() can read the
        // record unlocked.
        const bool done = slot.done;
        lock.unlock();
        writeBlocks(blocks, result);
        askStop(result);
        if (done)
            report(slot.record, result);
        lock.lock();
        for (std::string& block : blocks)
            if (spare_.size() < 2 * window_ && block.capacity() >= RowSink::kBlockRoom) {
                block.clear();
                spare_.push_back(std::move(block));
            }
        if (done) {
            // The slot is reset before head_ advances, as the row window_ places further on will
            // use it next.
            slot = Slot{};
            ++head_;
            workerWake_.notify_all();
            // After a stop, the row being written is still written to its end; later rows are
            // dropped even if they are finished.
            if (stopping_.load())
                break;
        }
    }
}

Sweep::Result Sweep::run() {
    Result result;
    if (settings_.header)
        writeBlock(settings_.summary
                       ? "run,phase,points,first_step,first_load,last_step,last_load\n"
                       : "run,phase,step,load\n",
                   result);

    std::vector<std::jthread> workers;
    // No more threads than rows are started, and none for an empty sweep.
    const std::size_t count = std::min<std::size_t>(std::max(1u, settings_.jobs), rows_.size());
    for (std::size_t k = 0; k < count; ++k)
        workers.emplace_back([this] { work(); });

    try {
        writeInOrder(result);
    } catch (...) {
        // The workers wait for the writer; they must stop before they are joined.
        stopAll();
        throw;
    }
    // Needed on the normal path too: after a failed write, workers may still be running or waiting
    // for room.
    stopAll();
    for (std::jthread& worker : workers)
        worker.join();
    // With all workers joined, failure_ can be read without the lock. A worker's exception
    // replaces the result.
    if (failure_)
        std::rethrow_exception(failure_);
    return result;
}
