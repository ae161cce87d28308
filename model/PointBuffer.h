// Collects a block of a phase's points and hands it to its series in one call, so that a long
// phase pays one virtual call per block instead of one per step. Where the series gives room in
// its own storage, the points are written straight there and never copied on the way.
#pragma once

#include "ResultSeries.h"

#include <array>
#include <cstddef>

namespace model {

class PointBuffer {
public:
    static constexpr std::size_t kCapacity = 4096;

    PointBuffer(ResultSeries& series, TColor colour) : series_(series), colour_(colour) {}

    // Before the first point of a block: where its points go, the series' room if it gives room
    // for a whole block, this buffer otherwise. May throw what the series' allocation throws.
    void open() {
        room_ = series_.room(kCapacity);
        if (room_.capacity < kCapacity)
            room_ = {};
    }

    // Point k of the block opened last.
    void put(std::size_t k, RunPoint point) noexcept {
        if (room_.capacity != 0) {
            room_.x[k] = point.x;
            room_.y[k] = point.y;
        } else {
            points_[k] = point;
        }
    }

    // Hands the first count points of the block to the series.
    void deliver(std::size_t count) {
        if (count == 0)
            return;
        if (room_.capacity != 0)
            series_.addWritten(count, colour_);
        else
            series_.addPoints(std::span<const RunPoint>(points_.data(), count), colour_);
    }

private:
    ResultSeries& series_;
    TColor colour_;
    PointRoom room_;
    std::array<RunPoint, kCapacity> points_;
};

} // namespace model
