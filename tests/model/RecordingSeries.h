// A result series that keeps every point as it arrived, label and colour included, and that can
// be told to fail on a given point the way a real series fails when it runs out of room.
#pragma once

#include "ResultSeries.h"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

class RecordingSeries : public model::ResultSeries {
public:
    struct Point {
        double x;
        double y;
        std::string label;
        TColor colour;
    };

    struct Full : std::runtime_error {
        Full() : std::runtime_error("series full") {}
    };

    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override {
        if (points.size() == failAt)
            throw Full();
        points.push_back(Point{x, y, std::string(label), colour});
        return points.size() - 1;
    }

    std::vector<Point> points;
    // The index of the point whose addition throws; by default none does.
    std::size_t failAt = std::numeric_limits<std::size_t>::max();
};
