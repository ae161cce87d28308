// Which tiles of a device's pixels something was drawn on: whoever draws marks the box of every
// stroke, so that only the tiles drawn on need clearing or copying. Marks err on the side of more.
#pragma once

#include <QPointF>
#include <QSize>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace chart {

class TileMarks {
public:
    // Tiles are this many device pixels square.
    static constexpr int kTile = 32;

    // No tile marked, on a device of `size` pixels; mark() takes points that `toDevice` (a scale
    // and a shift) maps to device pixels, and widens each box by `margin` device pixels a side.
    void reset(QSize size, const QTransform& toDevice, double margin);

    // Marks the tiles under the box of a segment from a to b; consecutive short segments are
    // gathered into one box first, which flush() marks if it has not been yet.
    void mark(const QPointF& a, const QPointF& b) {
        const double x0 = std::min(a.x(), b.x());
        const double x1 = std::max(a.x(), b.x());
        const double y0 = std::min(a.y(), b.y());
        const double y1 = std::max(a.y(), b.y());
        if (pending_) {
            const double gx0 = std::min(x0, box_[0]);
            const double gx1 = std::max(x1, box_[1]);
            const double gy0 = std::min(y0, box_[2]);
            const double gy1 = std::max(y1, box_[3]);
            if (gx1 - gx0 <= gather_ && gy1 - gy0 <= gather_) {
                box_[0] = gx0;
                box_[1] = gx1;
                box_[2] = gy0;
                box_[3] = gy1;
                return;
            }
            flush();
        }
        box_[0] = x0;
        box_[1] = x1;
        box_[2] = y0;
        box_[3] = y1;
        pending_ = true;
    }
    void flush();

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool marked(int column, int row) const {
        return tiles_[static_cast<std::size_t>(row * columns_ + column)] != 0;
    }

private:
    static int tile(double pixel, int count) {
        // Far-off boxes end at the first or last tile; a NaN at the first.
        if (!(pixel > 0))
            return 0;
        if (pixel >= static_cast<double>(count) * kTile)
            return count - 1;
        return static_cast<int>(pixel) / kTile;
    }

    std::vector<std::uint8_t> tiles_;
    int columns_ = 0;
    int rows_ = 0;
    double width_ = 0;
    double height_ = 0;
    double sx_ = 1;
    double sy_ = 1;
    double dx_ = 0;
    double dy_ = 0;
    double margin_ = 0;
    // The box gathered and not yet marked, as x0, x1, y0, y1 in the points' units, and how far
    // it may grow: half a tile.
    double box_[4] = {0, 0, 0, 0};
    bool pending_ = false;
    double gather_ = 0;
};

} // namespace chart
