// Where a run's CSV rows go: series append whole rows to rows(), and a block of them goes on to
// take() once it holds kBlockBytes, so the destination sees whole rows only, in order.
#pragma once

#include <cstddef>
#include <string>

class RowSink {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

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
        rows_.reserve(kBlockBytes + kBlockBytes / 4);
    }

protected:
    // Takes a block of whole rows; it may move the text away.
    virtual void take(std::string& rows) = 0;

private:
    std::string rows_;
};
