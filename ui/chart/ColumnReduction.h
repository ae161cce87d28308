// Picks the few points of a long polyline that decide how it looks on a screen of pixel columns:
// in each column, the first, lowest, highest and last point of every stretch of one colour.
#pragma once

#include "TColor.h"

#include <cstddef>
#include <vector>

namespace chart {

class ColumnReduction {
public:
    // More colour changes than this in one pixel column are drawn as one stretch; they cannot
    // be told apart on screen anyway.
    static constexpr int kMaxStretchesPerColumn = 8;

    // x is ascending. Fills `picked` with ascending indices: the points inside [keyLower,
    // keyUpper] that matter when it is split into `columns` equal columns, and the nearest point
    // outside on each side, so that lines leaving the view are drawn too.
    static void reduce(const double* x, const double* y, const TColor* colour, std::size_t n,
                       double keyLower, double keyUpper, int columns,
                       std::vector<std::size_t>& picked);
};

} // namespace chart
