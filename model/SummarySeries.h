// A result series that keeps only how many points it received and the first and last of them,
// for runs whose points are too many to store.
#pragma once

#include "ResultSeries.h"

#include <cstdint>
#include <optional>

namespace model {

class SummarySeries : public ResultSeries {
public:
    std::size_t addPoint(double x, double y, std::string_view, TColor) override {
        remember({x, y});
        return count_ - 1;
    }

    void addPoints(std::span<const RunPoint> points, TColor) override {
        if (points.empty())
            return;
        if (!first_)
            first_ = points.front();
        last_ = points.back();
        count_ += points.size();
    }

    std::size_t count() const { return count_; }
    const std::optional<RunPoint>& first() const { return first_; }
    const std::optional<RunPoint>& last() const { return last_; }

private:
    void remember(RunPoint p) {
        if (!first_)
            first_ = p;
        last_ = p;
        ++count_;
    }

    std::size_t count_ = 0;
    std::optional<RunPoint> first_;
    std::optional<RunPoint> last_;
};

} // namespace model
