// A result series that keeps only how many points it received and the first and last of them.
#pragma once

#include "ResultSeries.h"

#include <cstdint>
#include <optional>

// Counts the points a run delivers, singly or in batches, and overwrites the last one each time,
// so its memory does not grow with the run. Both ends are empty until the first point arrives.
class SummarySeries : public model::ResultSeries {
public:
    std::size_t addPoint(double x, double y, std::string_view, TColor) override {
        remember({x, y});
        // The zero-based index of the point just added.
        return count_ - 1;
    }

    void addPoints(std::span<const model::RunPoint> points, TColor) override {
        if (points.empty())
            return;
        // Only the first batch that holds points sets this.
        if (!first_)
            first_ = points.front();
        last_ = points.back();
        count_ += points.size();
    }

    std::size_t count() const { return count_; }
    const std::optional<model::RunPoint>& first() const { return first_; }
    const std::optional<model::RunPoint>& last() const { return last_; }

private:
    void remember(model::RunPoint p) {
        if (!first_)
            first_ = p;
        last_ = p;
        ++count_;
    }

    std::size_t count_ = 0;
    std::optional<model::RunPoint> first_;
    std::optional<model::RunPoint> last_;
};
