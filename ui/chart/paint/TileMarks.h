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
    // Unmarks every tile and keeps the rest.
    void clear();

    // Marks the tiles under the box of a segment from a to b.
    void mark(const QPointF& a, const QPointF& b) {
        const double x0 = std::min(a.x(), b.x()) * sx_ + dx_ - margin_;
        const double x1 = std::max(a.x(), b.x()) * sx_ + dx_ + margin_;
        const double y0 = std::min(a.y(), b.y()) * sy_ + dy_ - margin_;
        const double y1 = std::max(a.y(), b.y()) * sy_ + dy_ + margin_;
        if (!(x1 >= 0 && y1 >= 0 && x0 < width_ && y0 < height_))
            return;
        const int c0 = tile(x0, columns_);
        const int c1 = tile(x1, columns_);
        const int r1 = tile(y1, rows_);
        for (int r = tile(y0, rows_); r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                tiles_[static_cast<std::size_t>(r * columns_ + c)] = 1;
    }

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool marked(int column, int row) const {
        return tiles_[static_cast<std::size_t>(row * columns_ + column)] != 0;
    }

private:
    static int tile(double pixel, int count) {
        const int t = pixel <= 0 ? 0 : static_cast<int>(pixel) / kTile;
        return t < count ? t : count - 1;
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
};

} // namespace chart
