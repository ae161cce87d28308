// Where a run's CSV rows go: series append whole rows to rows() and call flushIfFull(), and a
// block of them goes on to take() once it holds kBlockBytes, so the destination sees whole rows
// only, in order, in blocks that fit the room reserved for them.
#pragma once

#include <cstddef>
#include <string>

class RowSink {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    // A block and the longest row a series appends after it is full.
    static constexpr std::size_t kBlockRoom = kBlockBytes + 4096;

    virtual ~RowSink() = default;

    std::string& rows() { return rows_; }

    void flushIfFull() {
        if (rows_.size() >= kBlockBytes)
            flush();
    }

    // Hands on what rows() holds and starts a new block.
    void flush() {
        if (!rows_.empty())
            take(rows_);
        rows_.clear();
        rows_.reserve(kBlockRoom);
    }

protected:
    // Takes a block of whole rows; it may move the text away, or swap in another string to fill.
    virtual void take(std::string& rows) = 0;

private:
    std::string rows_;
};
