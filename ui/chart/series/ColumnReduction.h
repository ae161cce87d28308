// Picks the few points of a long polyline that decide how it looks on a screen of pixel columns:
// in each column, the first, lowest, highest and last point of every stretch of one colour, and
// on a logarithmic value axis of one side of zero, where the line breaks.
#pragma once

#include "AxisMapping.h"
#include "SeriesPoints.h"

#include <cstddef>
#include <vector>

namespace chart {

class ColumnReduction {
public:
    // More colour changes than this in one pixel column are drawn as one stretch; they cannot
    // be told apart on screen anyway.
    static constexpr int kMaxStretchesPerColumn = 8;

    // Picks, in ascending order, the points inside the key axis' range that matter when it is
    // cut into its pixel columns, and the nearest point outside on each side, so that lines
    // leaving the view are drawn too. Searches the points' summary, in time that grows with the
    // columns and only with the logarithm of the points.
    void reduce(const SeriesPoints& points, const AxisMapping& view);

    // The same picks, looking at every point: what the summary must give.
    void reduceByScan(const SeriesPoints& points, const AxisMapping& view);

    // Brings the picks of reduce() in line with points appended past the old end, `from` being
    // the first new one: the columns before the one it lies in keep their picks.
    void extend(const SeriesPoints& points, const AxisMapping& view, std::size_t from);

    const std::vector<std::size_t>& picked() const { return picked_; }
    // For each column, the index into picked() where its picks begin, and one past the last.
    const std::vector<std::size_t>& columnStarts() const { return columnStarts_; }

private:
    template <class Scan>
    void reduceAll(const Scan& scan, const SeriesPoints& points, const AxisMapping& view);

    std::vector<std::size_t> picked_;
    std::vector<std::size_t> columnStarts_;
};

} // namespace chart
