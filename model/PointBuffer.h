// Holds a block of a phase's points until they go to its series in one call, so that a long phase
// pays one virtual call per block instead of one per step.
#pragma once

#include "ResultSeries.h"

#include <array>
#include <cstddef>

namespace model {

class PointBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    PointBuffer(ResultSeries& series, TColor colour) : series_(series), colour_(colour) {}

    RunPoint& operator[](std::size_t k) noexcept { return points_[k]; }

    // Hands the first count points of the block to the series.
    void deliver(std::size_t count) {
        if (count > 0)
            series_.addPoints(std::span<const RunPoint>(points_.data(), count), colour_);
    }

private:
    ResultSeries& series_;
    TColor colour_;
    std::array<RunPoint, kCapacity> points_;
};

} // namespace model
