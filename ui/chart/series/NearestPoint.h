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
// axis, and their neighbour on either side.
std::optional<NearPoint> near(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos,
                              double tolerance);

// Looks at every point and every drawn segment between two points of [begin, end); the nearest
// point is the first of those at the least distance.
std::optional<NearPoint> byScan(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos,
                                std::size_t begin, std::size_t end, double tolerance);

// The same answer, going out from the position's key one block of points at a time on either
// side while a block can still hold a nearer point or segment: the points of a block are mapped
// in one tight loop and only those that may come nearer are weighed, and where the points have a
// summary, a block whose box lies too far is passed over whole.
std::optional<NearPoint> outward(const SeriesPoints& points, const AxisMapping& mapping,
                                 QPointF pos, std::size_t begin, std::size_t end, double tolerance);

} // namespace nearest_point

} // namespace chart
