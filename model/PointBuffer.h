// Collects a phase's points and hands them to its series in blocks, so that a long phase pays
// one virtual call per block instead of per step. Callers flush() before anything leaves the run.
#pragma once

#include "ResultSeries.h"

#include <array>
#include <cstddef>

namespace model {

class PointBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    PointBuffer(ResultSeries& series, TColor colour) : series_(series), colour_(colour) {}

    // Returns true when the buffer has just filled up and wants a flush().
    bool add(double x, double y) noexcept {
        points_[size_++] = RunPoint{x, y};
        return size_ == kCapacity;
    }

    void flush() {
        if (size_ == 0)
            return;
        const std::size_t n = size_;
        size_ = 0;
        series_.addPoints(std::span<const RunPoint>(points_.data(), n), colour_);
    }

private:
    ResultSeries& series_;
    TColor colour_;
    std::size_t size_ = 0;
    std::array<RunPoint, kCapacity> points_;
};

} // namespace model
