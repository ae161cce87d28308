// Where a run delivers its points: one series per phase, filled in step order.
// addPoints() hands over a block of consecutive points with an empty label and one colour; it must
// leave the series exactly as the same points added one by one through addPoint() would. A series
// may instead give the run room in its own storage (room()), into which the run writes a block
// that addWritten() then takes in place, as addPoints() of the same points would.
#pragma once

#include "TColor.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string_view>

namespace model {

struct RunPoint {
    double x;
    double y;
};

// Room for the points of a block: point k's x goes to x[k] and its y to y[k], for k below
// capacity. None when capacity is 0.
struct PointRoom {
    double* x = nullptr;
    double* y = nullptr;
    std::size_t capacity = 0;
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

    // Room for the next block of at most `count` points, or none, when the run hands its block
    // to addPoints() instead (the default). Asking changes nothing the series holds; the room
    // is the series' until its next change, and asking again gives it back.
    virtual PointRoom room(std::size_t /*count*/) { return {}; }

    // Takes the first `count` points written into the room given last, with no change of the
    // series between: exactly as addPoints() of those points would.
    virtual void addWritten(std::size_t /*count*/, TColor /*colour*/) {
        throw std::logic_error("A result series took points written into room it never gave");
    }
};

} // namespace model
