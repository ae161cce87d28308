// Where a run delivers its points: one series per phase, filled in step order.
// addPoints() hands over a block of consecutive points with an empty label and one colour; it must
// leave the series exactly as the same points added one by one through addPoint() would.
#pragma once

#include "TColor.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace model {

struct RunPoint {
    double x;
    double y;
};

class ResultSeries {
public:
    virtual ~ResultSeries() = default;

    // Inserts one point and returns its position in the series.
    virtual std::size_t addPoint(double x, double y, std::string_view label, TColor colour) = 0;

    virtual void addPoints(std::span<const RunPoint> points, TColor colour) {
        for (const RunPoint& p : points)
            addPoint(p.x, p.y, {}, colour);
    }
};

} // namespace model
