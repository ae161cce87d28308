// A result series that only counts what it receives and keeps the last point, like the batch
// tool's summary: the run's own cost, without storing or printing.
#pragma once

#include "ResultSeries.h"

#include <cstddef>

class CountingSeries : public model::ResultSeries {
public:
    std::size_t addPoint(double x, double y, std::string_view, TColor) override {
        last = {x, y};
        return count++;
    }

    void addPoints(std::span<const model::RunPoint> points, TColor) override {
        if (points.empty())
            return;
        last = points.back();
        count += points.size();
    }

    std::size_t count = 0;
    model::RunPoint last{};
};
