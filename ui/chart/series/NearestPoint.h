// The hover read-out of a series: among its points, the one nearest to a pixel position, provided
// the polyline through them, as drawn, passes within a tolerance of it.
#pragma once

#include "AxisMapping.h"
#include "SeriesPoints.h"

#include <QPointF>
#include <cstddef>
#include <optional>

namespace chart {

struct NearPoint {
    std::size_t index;
    // From the position to the nearest part of the polyline, which may be nearer than the point.
    double distance;
};

namespace nearest_point {

// Searches the points whose key lies within `tolerance` pixels of the position along the key
// axis, and their neighbour on either side, through the summary when the points have one.
std::optional<NearPoint> near(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos,
                              double tolerance);

// Looks at every point and every drawn segment between two points of [begin, end); the nearest
// point is the first of those at the least distance.
std::optional<NearPoint> byScan(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos,
                                std::size_t begin, std::size_t end, double tolerance);

// The same answer, searching the summary nearest block first and passing over every block that
// cannot hold a nearer point or segment.
std::optional<NearPoint> bySummary(const SeriesPoints& points, const AxisMapping& mapping,
                                   QPointF pos, std::size_t begin, std::size_t end,
                                   double tolerance);

} // namespace nearest_point

} // namespace chart
