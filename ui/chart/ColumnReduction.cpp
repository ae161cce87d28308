/*
 * Finds the visible keys by binary search, then walks the columns from left to right, each
 * starting where the one before stopped, so indices come out ascending without repeats. Crowded
 * columns are cut into stretches of one colour giving at most four indices each, so a column
 * yields no more than 32.
 */
#include "ColumnReduction.h"

#include <algorithm>
#include <array>
#include <limits>

namespace chart {

namespace {

// Appends first, lowest, highest and last of [begin, end) in index order, each once.
void pickStretch(const double* y, std::size_t begin, std::size_t end,
                 std::vector<std::size_t>& picked) {
    // NaN fails both comparisons below, so a stretch of nothing else falls back to its first
    // point.
    std::size_t lowest = begin;
    std::size_t highest = begin;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (std::size_t i = begin; i < end; ++i) {
        const double v = y[i];
        if (v < low) {
            low = v;
            lowest = i;
        }
        if (v > high) {
            high = v;
            highest = i;
        }
    }
    // Ordering the two extremes puts equal indices side by side: over [2, 10) with the lowest at 7
    // and the highest at 2, the list 2, 2, 7, 9 becomes 2, 7, 9.
    std::array<std::size_t, 4> four{begin, std::min(lowest, highest), std::max(lowest, highest),
                                    end - 1};
    for (std::size_t i = 0; i < four.size(); ++i)
        if (i == 0 || four[i] != four[i - 1])
            picked.push_back(four[i]);
}

} // namespace

void ColumnReduction::reduce(const double* x, const double* y, const TColor* colour, std::size_t n,
                             double keyLower, double keyUpper, int columns,
                             std::vector<std::size_t>& picked) {
    picked.clear();
    // The negated comparison also turns away NaN limits.
    if (n == 0 || columns < 1 || !(keyLower <= keyUpper))
        return;
    const double* end = x + n;
    const std::size_t first = static_cast<std::size_t>(std::lower_bound(x, end, keyLower) - x);
    const std::size_t last = static_cast<std::size_t>(std::upper_bound(x, end, keyUpper) - x);
    if (first > 0)
        picked.push_back(first - 1);

    const double width = (keyUpper - keyLower) / columns;
    std::size_t begin = first;
    for (int column = 0; column < columns && begin < last; ++column) {
        // The last column takes all that is left, so a point exactly on keyUpper is kept. For keys
        // 0 to 10 in 5 columns, x = 4 falls in the third and x = 10 in the fifth.
        const std::size_t stop =
            column + 1 == columns
                ? last
                : std::max(begin, static_cast<std::size_t>(
                                      std::lower_bound(x + begin, x + last,
                                                       keyLower + (column + 1) * width) -
                                      x));
        if (stop - begin <= 4) {
            for (std::size_t i = begin; i < stop; ++i)
                picked.push_back(i);
        } else {
            int stretches = 0;
            for (std::size_t from = begin; from < stop;) {
                std::size_t to = from + 1;
                if (++stretches < kMaxStretchesPerColumn) {
                    const TColor c = colour[from];
                    while (to < stop && colour[to] == c)
                        ++to;
                } else {
                    to = stop;
                }
                pickStretch(y, from, to, picked);
                from = to;
            }
        }
        begin = stop;
    }
    if (last < n)
        picked.push_back(last);
}

} // namespace chart
