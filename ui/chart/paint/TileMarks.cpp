/*
 * Boxes collect in the points' units and become device pixels only in flush(), so the last one
 * shows in marked() only after a final flush().
 */
#include "TileMarks.h"

#include <algorithm>
#include <cmath>

namespace chart {

void TileMarks::reset(QSize size, const QTransform& toDevice, double margin) {
    // Rounded up: 33 pixels make two columns, and an empty device still gets one.
    columns_ = std::max(1, (size.width() + kTile - 1) / kTile);
    rows_ = std::max(1, (size.height() + kTile - 1) / kTile);
    width_ = size.width();
    height_ = size.height();
    sx_ = toDevice.m11();
    sy_ = toDevice.m22();
    dx_ = toDevice.dx();
    dy_ = toDevice.dy();
    margin_ = margin;
    pending_ = false;
    // The larger scale bounds both axes: at scales 2 and 1, 16 / 2 = 8 units.
    gather_ = kTile / 2.0 / std::max(std::abs(sx_), std::abs(sy_));
    tiles_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
}

void TileMarks::flush() {
    if (!pending_)
        return;
    pending_ = false;
    const double x0 = box_[0] * sx_ + dx_ - margin_;
    const double x1 = box_[1] * sx_ + dx_ + margin_;
    const double y0 = box_[2] * sy_ + dy_ - margin_;
    const double y1 = box_[3] * sy_ + dy_ + margin_;
    // Without this, tile() would clamp a box wholly off the device onto an edge tile; the negated
    // form also drops NaN edges.
    if (!(x1 >= 0 && y1 >= 0 && x0 < width_ && y0 < height_))
        return;
    const int c0 = tile(x0, columns_);
    const int c1 = tile(x1, columns_);
    const int r1 = tile(y1, rows_);
    for (int r = tile(y0, rows_); r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            tiles_[static_cast<std::size_t>(r * columns_ + c)] = 1;
}

} // namespace chart
