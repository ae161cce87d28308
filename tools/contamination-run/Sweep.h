// Runs the rows of a sweep on worker threads and writes their output in input order, so that
// stdout and stderr get the same bytes for any number of jobs. At most 2 x jobs runs are under
// way or waiting to be written: a run that finished early keeps the runs 2 x jobs ahead of the
// one being written from starting, and a run that holds kRunBufferBytes of output not yet
// written waits until the writer has taken it. So the output waiting in memory stays under
// 2 x jobs x the largest run's output, and under 2 x jobs x kRunBufferBytes however long the
// runs are, also where the output is written slowly.
#pragma once

#include "PerformRun.h"
#include "RunRecord.h"
#include "RunTool.h"
#include "SweepRows.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

class Sweep {
public:
    static constexpr std::size_t kRunBufferBytes = 16u << 20;

    struct Settings {
        unsigned jobs = 1;
        bool summary = false;
        bool header = true;
        std::uint64_t maxPoints = model::RunOptions::kNoBudget;
        // Whether run() returns the runs' records, for a session.
        bool keepRecords = false;
    };

    struct Result {
        int stopStatus = 0;     // what the stop check returned, when it stopped the sweep
        int writeError = 0;     // errno of the first failed write of the output
        bool anyFailed = false; // a run ended with an error or at the point budget
        // Every run written, in order, the one stopped by the stop check included.
        std::vector<model::RunRecord> records;
    };

    // The stop check is asked by the thread that calls run(), every few milliseconds.
    Sweep(const SweepRows& rows, const Settings& settings, std::FILE* out, std::FILE* err,
          const tool::StopCheck& stop);
    Sweep(const Sweep&) = delete;
    Sweep& operator=(const Sweep&) = delete;

    Result run();

private:
    class SlotSink;

    struct Slot {
        bool started = false;
        bool done = false;
        std::deque<std::string> blocks;
        std::size_t bytes = 0;
        bool waiting = false; // its worker waits for the writer to take its blocks
        model::RunRecord record;
    };

    void work();
    void runRow(std::size_t row);
    // Called by a worker with a block of its row's output, which it replaces with a block the
    // writer is done with; waits while the row holds more than kRunBufferBytes not yet written.
    void submit(std::size_t row, std::string& rows);
    void finish(std::size_t row, std::string& rows, model::RunRecord&& record);
    // The writing thread's part: each row's blocks as they come, row after row, until the last
    // row, a stop, a failed write or a failed worker.
    void writeInOrder(Result& result);
    void writeBlock(const std::string& block, Result& result);
    void writeBlocks(std::deque<std::string>& blocks, Result& result);
    void report(const model::RunRecord& record, Result& result);
    void askStop(Result& result);
    void stopAll();

    const SweepRows& rows_;
    const Settings settings_;
    std::FILE* out_;
    std::FILE* err_;
    const tool::StopCheck& stop_;
    const std::size_t window_;

    std::mutex mutex_;
    std::condition_variable writerWake_;
    std::condition_variable workerWake_;
    std::vector<Slot> slots_; // row r in slots_[r % window_]
    // Written blocks kept for the workers to fill again, so that their memory is not given back
    // and taken again, in another thread, for every block.
    std::vector<std::string> spare_;
    std::size_t next_ = 0; // the next row a worker takes
    std::size_t head_ = 0; // the row being written
    std::atomic<bool> stopping_{false};
    std::exception_ptr failure_;
};
