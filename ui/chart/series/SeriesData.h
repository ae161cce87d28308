// The points of one line series, plain C++: x, y, colour and an optional label per point, kept in
// ascending order of x; a point whose x equals others' goes after them. Holds at most maxPoints.
#pragma once

#include "PageArray.h"
#include "ResultSeries.h"
#include "SeriesSummary.h"
#include "TColor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chart {

class SeriesData {
public:
    explicit SeriesData(std::size_t maxPoints);

    // Inserts one point and returns its position. Throws SeriesFullError when the series is full
    // and std::invalid_argument for a NaN x, which has no place in an ordered list.
    std::size_t add(double x, double y, std::string_view label, TColor colour);

    // Leaves the series as adding the points one by one would; when they do not all fit, stores
    // those that do and throws SeriesFullError. A block holding a NaN x is refused whole, before
    // any of its points is stored, with std::invalid_argument.
    void add(std::span<const model::RunPoint> points, TColor colour);

    // Removes every point and label and gives their memory back; the budget is whole again.
    void clear() noexcept;

    std::size_t size() const noexcept { return settled_ + pending_; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t maxPoints() const noexcept { return maxPoints_; }

    double x(std::size_t i) const { return xs()[i]; }
    double y(std::size_t i) const { return ys()[i]; }
    TColor colour(std::size_t i) const { return colours()[i]; }
    std::string_view label(std::size_t i) const;

    // The whole list as arrays of size(); valid until the next change.
    const double* xs() const;
    const double* ys() const;
    const TColor* colours() const;

    // The multi-level summary of the whole list; valid until the next change.
    const SeriesSummary& summary() const;

    // Changes with every change that is not an append after the last point, so that a view of
    // the points can tell whether the points it saw are still there, at the same places. A run
    // still waiting to be merged in is merged first.
    std::uint64_t rewriteRevision() const {
        settle();
        return rewriteRevision_;
    }

    // Number of points with x less than, or not greater than, the given value.
    std::size_t lowerBound(double x) const;
    std::size_t upperBound(double x) const;

    // Smallest and largest finite y; false when there is none.
    bool yRange(double& lower, double& upper) const;

    // Changes with every change of the points, so that views of them know when to look again.
    std::uint64_t revision() const noexcept { return revision_; }

    // Memory the points occupy: the pages written so far plus the labels.
    std::size_t memoryBytes() const;

private:
    struct Columns {
        PageArray<double> x;
        PageArray<double> y;
        PageArray<TColor> colour;
        void reserve(std::size_t n);
    };

    void addSorted(std::span<const model::RunPoint> points, TColor colour);
    void append(Columns& to, std::size_t& size, std::span<const model::RunPoint> points,
                TColor colour);
    std::size_t insertLabelled(double x, double y, std::string_view label, TColor colour);
    void noteY(double y) noexcept;
    void settle() const;

    std::size_t maxPoints_;
    // The ordered list, then a run of points that belong after it in x order but have not been
    // merged in yet: a second run of a chart arrives block by block, and merging every block at
    // once would cost the whole list each time. Reading the list merges the run in one pass.
    mutable Columns list_;
    mutable std::size_t settled_ = 0;
    mutable Columns run_;
    mutable std::size_t pending_ = 0;
    // Describes the ordered list, settled_ points, not the pending run.
    mutable SeriesSummary summary_;
    // Non-empty labels only, by position, sorted; a run's points never carry one.
    mutable std::vector<std::pair<std::size_t, std::string>> labels_;
    double yLower_;
    double yUpper_;
    std::uint64_t revision_ = 0;
    mutable std::uint64_t rewriteRevision_ = 0;
};

} // namespace chart
