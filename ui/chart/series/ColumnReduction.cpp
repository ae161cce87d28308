#include "ColumnReduction.h"

#include "SeriesSummary.h"

#include <algorithm>
#include <array>
#include <limits>

namespace chart {

namespace {

// Looks at every point of a stretch.
struct FullScan {
    const double* y;
    const TColor* colour;

    std::size_t runEnd(std::size_t from, std::size_t stop) const {
        const TColor c = colour[from];
        std::size_t to = from + 1;
        while (to < stop && colour[to] == c)
            ++to;
        return to;
    }

    void extremes(std::size_t begin, std::size_t end, std::size_t& lowest,
                  std::size_t& highest) const {
        lowest = begin;
        highest = begin;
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
    }

    std::size_t stretch(std::size_t from, std::size_t stop, bool oneColour, std::size_t& lowest,
                        std::size_t& highest) const {
        const std::size_t to = oneColour ? runEnd(from, stop) : stop;
        extremes(from, to, lowest, highest);
        return to;
    }

    void prefetch(const double*, std::size_t, std::size_t) const {}

    // Finds column edges as a plain binary search does.
    std::size_t lowerBound(const double* x, std::size_t lo, std::size_t hi, double v,
                           std::size_t) const {
        return static_cast<std::size_t>(std::lower_bound(x + lo, x + hi, v) - x);
    }
};

// The first index in [lo, hi) whose x is not below v, searched outward from a guess, so that
// edges of columns holding about as many points as their neighbour cost a few steps.
std::size_t lowerBoundNear(const double* x, std::size_t lo, std::size_t hi, double v,
                           std::size_t guess) {
    guess = std::clamp(guess, lo, hi);
    std::size_t a = lo;
    std::size_t b = hi;
    if (guess == hi || !(x[guess] < v)) {
        b = guess;
        for (std::size_t step = 1; b > lo; step *= 2) {
            const std::size_t p = b - lo > step ? b - step : lo;
            if (x[p] < v) {
                a = p + 1;
                break;
            }
            b = p;
        }
        if (b == lo)
            return lo;
    } else {
        std::size_t p = guess;
        for (std::size_t step = 1;; step *= 2) {
            const std::size_t q = hi - p > step ? p + step : hi;
            if (q == hi || !(x[q] < v)) {
                b = q;
                break;
            }
            p = q;
        }
        a = p + 1;
    }
    return static_cast<std::size_t>(std::lower_bound(x + a, x + b, v) - x);
}

// Asks the summary.
struct SummaryScan {
    const double* x;
    const TColor* colour;
    const double* y;
    const SeriesSummary& summary;

    // One walk over the blocks finds where the colour changes and the extremes before it.
    std::size_t stretch(std::size_t from, std::size_t stop, bool oneColour, std::size_t& lowest,
                        std::size_t& highest) const {
        const std::size_t to = summary.stretch(y, colour, from, stop, oneColour, lowest, highest);
        // The points picked are copied out once the view is done; ask for them now.
        for (const std::size_t i : {lowest, highest}) {
            __builtin_prefetch(x + i);
            __builtin_prefetch(y + i);
            __builtin_prefetch(colour + i);
        }
        return to;
    }
    // The next column's edge lies about one column further on than this one's: while this
    // column is summed, the memory brings what finding and crossing that edge will read.
    void prefetch(const double* x, std::size_t p, std::size_t reach) const {
        __builtin_prefetch(x + p);
        summary.prefetch(y, colour, p, reach);
    }
    std::size_t lowerBound(const double* x, std::size_t lo, std::size_t hi, double v,
                           std::size_t guess) const {
        return lowerBoundNear(x, lo, hi, v, guess);
    }
};

// Appends first, lowest, highest and last of [begin, end) in index order, each once.
void pickStretch(std::size_t begin, std::size_t end, std::size_t lowest, std::size_t highest,
                 std::vector<std::size_t>& picked) {
    std::array<std::size_t, 4> four{begin, std::min(lowest, highest), std::max(lowest, highest),
                                    end - 1};
    for (std::size_t i = 0; i < four.size(); ++i)
        if (i == 0 || four[i] != four[i - 1])
            picked.push_back(four[i]);
}

struct View {
    const double* x;
    std::size_t n;
    double keyLower;
    double keyUpper;
    int columns;
    std::size_t first; // first point inside the view
    std::size_t last;  // one past the last point inside the view

    double edge(int column) const { return keyLower + column * ((keyUpper - keyLower) / columns); }
};

// Picks columns [column, columns) starting at point `begin`, then the neighbour past the view.
template <class Scan>
void pickColumns(const Scan& scan, const View& view, int column, std::size_t begin,
                 std::vector<std::size_t>& picked, std::vector<std::size_t>* columnStarts) {
    std::size_t previousSize = 0;
    for (; column < view.columns; ++column) {
        if (columnStarts != nullptr)
            (*columnStarts)[static_cast<std::size_t>(column)] = picked.size();
        if (begin >= view.last)
            continue;
        if (previousSize > 0)
            scan.prefetch(view.x, begin + 2 * previousSize, previousSize);
        const std::size_t stop = column + 1 == view.columns
                                     ? view.last
                                     : scan.lowerBound(view.x, begin, view.last,
                                                       view.edge(column + 1), begin + previousSize);
        previousSize = stop - begin;
        if (stop - begin <= 4) {
            for (std::size_t i = begin; i < stop; ++i)
                picked.push_back(i);
        } else {
            int stretches = 0;
            for (std::size_t from = begin; from < stop;) {
                std::size_t lowest = from;
                std::size_t highest = from;
                const std::size_t to =
                    scan.stretch(from, stop, ++stretches < ColumnReduction::kMaxStretchesPerColumn,
                                 lowest, highest);
                pickStretch(from, to, lowest, highest, picked);
                from = to;
            }
        }
        begin = stop;
    }
    if (columnStarts != nullptr)
        (*columnStarts)[static_cast<std::size_t>(view.columns)] = picked.size();
    if (view.last < view.n)
        picked.push_back(view.last);
}

bool makeView(const double* x, std::size_t n, double keyLower, double keyUpper, int columns,
              View& view) {
    if (n == 0 || columns < 1 || !(keyLower <= keyUpper))
        return false;
    const std::size_t first = static_cast<std::size_t>(std::lower_bound(x, x + n, keyLower) - x);
    const std::size_t last = static_cast<std::size_t>(std::upper_bound(x, x + n, keyUpper) - x);
    view = {x, n, keyLower, keyUpper, columns, first, last};
    return true;
}

template <class Scan>
void reduceAll(const Scan& scan, const double* x, std::size_t n, double keyLower, double keyUpper,
               int columns, std::vector<std::size_t>& picked,
               std::vector<std::size_t>* columnStarts) {
    picked.clear();
    if (columnStarts != nullptr)
        columnStarts->assign(static_cast<std::size_t>(std::max(columns, 0)) + 1, 0);
    View view;
    if (!makeView(x, n, keyLower, keyUpper, columns, view))
        return;
    if (view.first > 0)
        picked.push_back(view.first - 1);
    pickColumns(scan, view, 0, view.first, picked, columnStarts);
}

} // namespace

void ColumnReduction::reduce(const double* x, const double* y, const TColor* colour, std::size_t n,
                             double keyLower, double keyUpper, int columns,
                             std::vector<std::size_t>& picked) {
    reduceAll(FullScan{y, colour}, x, n, keyLower, keyUpper, columns, picked, nullptr);
}

void ColumnReduction::reduce(const double* x, const double* y, const TColor* colour, std::size_t n,
                             const SeriesSummary& summary, double keyLower, double keyUpper,
                             int columns, std::vector<std::size_t>& picked,
                             std::vector<std::size_t>* columnStarts) {
    reduceAll(SummaryScan{x, colour, y, summary}, x, n, keyLower, keyUpper, columns, picked,
              columnStarts);
}

void ColumnReduction::reduceFrom(const double* x, const double* y, const TColor* colour,
                                 std::size_t n, const SeriesSummary& summary, double keyLower,
                                 double keyUpper, int columns, std::size_t from,
                                 std::vector<std::size_t>& picked,
                                 std::vector<std::size_t>& columnStarts) {
    const SummaryScan scan{x, colour, y, summary};
    View view;
    // Without earlier picks to keep, or when the view starts among the new points, every column
    // is new.
    if (!makeView(x, n, keyLower, keyUpper, columns, view) || view.first >= from ||
        columnStarts.size() != static_cast<std::size_t>(columns) + 1) {
        reduceAll(scan, x, n, keyLower, keyUpper, columns, picked, &columnStarts);
        return;
    }
    // A column whose points all come before `from` is as it was: its edges are found among the
    // same points. The first column that reaches `from` or beyond is redone, with all after it.
    auto columnBegin = [&](int column) {
        return column == 0
                   ? view.first
                   : std::max(view.first, static_cast<std::size_t>(
                                              std::lower_bound(x + view.first, x + view.last,
                                                               view.edge(column)) -
                                              x));
    };
    int lo = 0;
    int hi = columns - 1;
    // The last column whose first point comes before `from` holds it, or ends just before it.
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (columnBegin(mid) < from)
            lo = mid;
        else
            hi = mid - 1;
    }
    picked.resize(columnStarts[static_cast<std::size_t>(lo)]);
    pickColumns(scan, view, lo, columnBegin(lo), picked, &columnStarts);
}

} // namespace chart
