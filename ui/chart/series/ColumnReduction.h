// Picks the few points of a long polyline that decide how it looks on a screen of pixel columns:
// in each column, the first, lowest, highest and last point of every stretch of one colour.
#pragma once

#include "TColor.h"

#include <cstddef>
#include <vector>

namespace chart {

class SeriesSummary;

class ColumnReduction {
public:
    // More colour changes than this in one pixel column are drawn as one stretch; they cannot
    // be told apart on screen anyway.
    static constexpr int kMaxStretchesPerColumn = 8;

    // x is ascending. Fills `picked` with ascending indices: the points inside [keyLower,
    // keyUpper] that matter when it is split into `columns` equal columns, and the nearest point
    // outside on each side, so that lines leaving the view are drawn too. Looks at every point.
    static void reduce(const double* x, const double* y, const TColor* colour, std::size_t n,
                       double keyLower, double keyUpper, int columns,
                       std::vector<std::size_t>& picked);

    // The same picks, found through the summary of the same n points, in time that grows with
    // the columns and only with the logarithm of the points. `columnStarts`, when given, receives
    // for each column the index into `picked` where its picks begin, and one past the last.
    static void reduce(const double* x, const double* y, const TColor* colour, std::size_t n,
                       const SeriesSummary& summary, double keyLower, double keyUpper, int columns,
                       std::vector<std::size_t>& picked,
                       std::vector<std::size_t>* columnStarts = nullptr);

    // Redoes the picks of a reduction from the column in which the point `from` lies, after
    // points were appended past the old end: the columns before it keep their picks.
    static void reduceFrom(const double* x, const double* y, const TColor* colour, std::size_t n,
                           const SeriesSummary& summary, double keyLower, double keyUpper,
                           int columns, std::size_t from, std::vector<std::size_t>& picked,
                           std::vector<std::size_t>& columnStarts);
};

} // namespace chart
