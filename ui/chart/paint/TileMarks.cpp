#include "TileMarks.h"

#include <algorithm>

namespace chart {

void TileMarks::reset(QSize size, const QTransform& toDevice, double margin) {
    columns_ = std::max(1, (size.width() + kTile - 1) / kTile);
    rows_ = std::max(1, (size.height() + kTile - 1) / kTile);
    width_ = size.width();
    height_ = size.height();
    sx_ = toDevice.m11();
    sy_ = toDevice.m22();
    dx_ = toDevice.dx();
    dy_ = toDevice.dy();
    margin_ = margin;
    tiles_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
}

void TileMarks::clear() {
    std::fill(tiles_.begin(), tiles_.end(), std::uint8_t{0});
}

} // namespace chart
