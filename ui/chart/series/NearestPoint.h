// The hover read-out of a series: among the points [begin, end) of its list, the one nearest to
// a pixel position, provided the polyline through them passes within a tolerance of it.
#pragma once

#include "SeriesData.h"

#include <QPointF>
#include <cstddef>
#include <functional>
#include <optional>

namespace chart {

struct NearPoint {
    std::size_t index;
    // From the position to the nearest part of the polyline, which may be nearer than the point.
    double distance;
};

// Maps a point to pixels; must not decrease in either coordinate's order, or reverse it for
// all points alike, as a linear axis does.
using PixelOf = std::function<QPointF(double x, double y)>;

namespace nearest_point {

// Looks at every point and every segment between two drawable points of [begin, end); the
// nearest point is the first of those at the least distance.
std::optional<NearPoint> byScan(const SeriesData& data, const PixelOf& pixel, QPointF pos,
                                std::size_t begin, std::size_t end, double tolerance);

// The same answer, searching the series' summary nearest block first and passing over every
// block that cannot hold a nearer point or segment.
std::optional<NearPoint> bySummary(const SeriesData& data, const PixelOf& pixel, QPointF pos,
                                   std::size_t begin, std::size_t end, double tolerance);

} // namespace nearest_point

} // namespace chart
