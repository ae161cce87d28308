#include "ColumnReduction.h"

#include "SeriesSummary.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace chart {

namespace {

// Looks at every point of a stretch.
struct FullScan {
    const double* y;
    const TColor* colour;

    Stretch stretch(std::size_t from, std::size_t stop, StretchRule rule) const {
        std::size_t to = from + 1;
        while (to < stop && rule.keeps(colour[from], y[from], colour[to], y[to]))
            ++to;
        Stretch s{to, from, from};
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        for (std::size_t i = from; i < to; ++i) {
            const double v = y[i];
            if (v < low) {
                low = v;
                s.lowest = i;
            }
            if (v > high) {
                high = v;
                s.highest = i;
            }
        }
        return s;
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
    const SeriesPoints& points;

    // One walk over the blocks finds where the stretch ends and its extremes.
    Stretch stretch(std::size_t from, std::size_t stop, StretchRule rule) const {
        const Stretch s = points.summary->stretch(points.y, points.colour, from, stop, rule);
        // The points picked are copied out once the view is done; ask for them now.
        for (const std::size_t i : {s.lowest, s.highest}) {
            __builtin_prefetch(points.x.data() + i);
            __builtin_prefetch(points.y.data() + i);
            __builtin_prefetch(points.colour.data() + i);
        }
        return s;
    }
    // The next column's edge lies about one column further on than this one's: while this
    // column is summed, the memory brings what finding and crossing that edge will read.
    void prefetch(const double* x, std::size_t p, std::size_t reach) const {
        __builtin_prefetch(x + p);
        points.summary->prefetch(points.y, points.colour, p, reach);
    }
    std::size_t lowerBound(const double* x, std::size_t lo, std::size_t hi, double v,
                           std::size_t guess) const {
        return lowerBoundNear(x, lo, hi, v, guess);
    }
};

// Appends first, lowest, highest and last of a stretch in index order, each once.
void pickStretch(std::size_t begin, const Stretch& s, std::vector<std::size_t>& picked) {
    std::array<std::size_t, 4> four{begin, std::min(s.lowest, s.highest),
                                    std::max(s.lowest, s.highest), s.end - 1};
    for (std::size_t i = 0; i < four.size(); ++i)
        if (i == 0 || four[i] != four[i - 1])
            picked.push_back(four[i]);
}

// The points a view holds, and how it cuts them into columns.
struct View {
    const double* x;
    std::size_t n;
    const AxisMapping::Axis& key;
    int columns;
    StretchRule rule;
    std::size_t first; // first point inside the view
    std::size_t last;  // one past the last point inside the view

    double edge(int column) const { return key.columnEdge(column); }
};

std::optional<View> makeView(const SeriesPoints& points, const AxisMapping& mapping) {
    const AxisMapping::Axis& key = mapping.key();
    const double lower = key.lower();
    const double upper = key.upper();
    const std::size_t n = points.size();
    if (n == 0 || !(lower <= upper))
        return std::nullopt;
    const double* x = points.x.data();
    const std::size_t first = static_cast<std::size_t>(std::lower_bound(x, x + n, lower) - x);
    const std::size_t last = static_cast<std::size_t>(std::upper_bound(x, x + n, upper) - x);
    // Where the value axis cannot show loads at or below zero, the line breaks there, and a
    // stretch must not join the points on either side of such a break.
    const StretchRule rule{true, mapping.value().scale().logarithmic()};
    return View{x, n, key, mapping.columns(), rule, first, last};
}

// Picks columns [column, columns) starting at point `begin`, then the neighbour past the view.
template <class Scan>
void pickColumns(const Scan& scan, const View& view, int column, std::size_t begin,
                 std::vector<std::size_t>& picked, std::vector<std::size_t>& columnStarts) {
    std::size_t previousSize = 0;
    for (; column < view.columns; ++column) {
        columnStarts[static_cast<std::size_t>(column)] = picked.size();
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
                StretchRule rule = view.rule;
                if (++stretches >= ColumnReduction::kMaxStretchesPerColumn)
                    rule = {};
                const Stretch s = scan.stretch(from, stop, rule);
                pickStretch(from, s, picked);
                from = s.end;
            }
        }
        begin = stop;
    }
    columnStarts[static_cast<std::size_t>(view.columns)] = picked.size();
    if (view.last < view.n)
        picked.push_back(view.last);
}

} // namespace

template <class Scan>
void ColumnReduction::reduceAll(const Scan& scan, const SeriesPoints& points,
                                const AxisMapping& mapping) {
    picked_.clear();
    columnStarts_.assign(static_cast<std::size_t>(mapping.columns()) + 1, 0);
    const auto view = makeView(points, mapping);
    if (!view)
        return;
    if (view->first > 0)
        picked_.push_back(view->first - 1);
    pickColumns(scan, *view, 0, view->first, picked_, columnStarts_);
}

void ColumnReduction::reduceByScan(const SeriesPoints& points, const AxisMapping& mapping) {
    reduceAll(FullScan{points.y.data(), points.colour.data()}, points, mapping);
}

void ColumnReduction::reduce(const SeriesPoints& points, const AxisMapping& mapping) {
    if (points.summary == nullptr)
        return reduceByScan(points, mapping);
    reduceAll(SummaryScan{points}, points, mapping);
}

void ColumnReduction::extend(const SeriesPoints& points, const AxisMapping& mapping,
                             std::size_t from) {
    const auto view = makeView(points, mapping);
    // Without earlier picks to keep, or when the view starts among the new points, every column
    // is new.
    if (points.summary == nullptr || !view || view->first >= from ||
        columnStarts_.size() != static_cast<std::size_t>(mapping.columns()) + 1)
        return reduce(points, mapping);
    const SummaryScan scan{points};
    const double* x = points.x.data();
    // A column whose points all come before `from` is as it was: its edges are found among the
    // same points. The first column that reaches `from` or beyond is redone, with all after it.
    auto columnBegin = [&](int column) {
        return column == 0
                   ? view->first
                   : std::max(view->first, static_cast<std::size_t>(
                                               std::lower_bound(x + view->first, x + view->last,
                                                                view->edge(column)) -
                                               x));
    };
    int lo = 0;
    int hi = view->columns - 1;
    // The last column whose first point comes before `from` holds it, or ends just before it.
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (columnBegin(mid) < from)
            lo = mid;
        else
            hi = mid - 1;
    }
    picked_.resize(columnStarts_[static_cast<std::size_t>(lo)]);
    pickColumns(scan, *view, lo, columnBegin(lo), picked_, columnStarts_);
}

} // namespace chart
