// The points of one line series, plain C++: x, y, colour, the run that added it and an optional
// label per point, kept in ascending order of x; a point whose x equals others' goes after them.
// Holds at most maxPoints.
#pragma once

#include "PageArray.h"
#include "ResultSeries.h"
#include "RunColumn.h"
#include "SeriesPoints.h"
#include "SeriesSummary.h"
#include "Spread.h"
#include "TColor.h"
#include "ValueRange.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

    // Room after the points for the next block of a run of at most `count` points (see
    // model::ResultSeries::room): after the waiting run while there is one, else after the list,
    // where a run's block in order lands. None when `count` more points might not fit the
    // budget. Takes the memory the block will need, its pages made present unless the caller
    // is to write them first (on threads of its own, say); changes nothing a reader sees. The
    // room is gone with the next change, settle() or clear().
    model::PointRoom room(std::size_t count, bool present = true);
    // Takes the first `count` points written into the room given last, exactly as add() of them
    // would: checked, ranged and summed up where they were written when they belong there, the
    // long way otherwise; a long block's pass shared out by `spread`. Throws std::logic_error if
    // the series changed since the room was given.
    void addWritten(std::size_t count, TColor colour, const Spread& spread = {});

    // Removes every point and label and gives their memory back; the budget is whole again. The
    // run started last goes on.
    void clear() noexcept;

    // Points added from now on are the run of this number's; before the first call, run 0's.
    void startRun(std::uint64_t number) noexcept;
    // The number of the run that added point i in x order, a waiting run's points included.
    std::uint64_t run(std::size_t i) const;
    // The number of the run that added point i of list().
    std::uint64_t listRun(std::size_t i) const { return runs_[list_.run[i]]; }
    // The numbers of the runs that added points, each once in the order they came, but for one
    // that came back after others, which is there again.
    const std::vector<std::uint64_t>& runNumbers() const noexcept { return runs_; }
    // Calls f with the position in x order of every point of the run of this number, in order.
    void forEachPointOf(std::uint64_t number, const std::function<void(std::size_t)>& f) const;

    // A second run of a chart lands among the points already there, block by block; merging each
    // block as it comes would move the whole list each time, so its blocks wait after the list.
    // This merges them in, in one pass; a chart does it once a frame, before it draws. The
    // summary of the points that moved is made again, its pass shared out by `spread`.
    void settle(const Spread& spread = {});
    bool settled() const noexcept { return pending_ == 0; }
    // What the last settle() merged when the waiting points were those of one run, so that a view
    // of the points can tell that merge from any other rewrite and take in those points alone:
    // the view saw the list just before them if it saw rewriteBefore and sizeBefore, and nothing
    // but points after the last has come since if rewriteRevision() is still rewriteAfter. None
    // after a clear() or a merge of several runs' points.
    struct Merge {
        // rewriteRevision() before the first of the points waited, and once they were merged.
        std::uint64_t rewriteBefore;
        std::uint64_t rewriteAfter;
        // The list's size before the merge, and how many points it took in.
        std::size_t sizeBefore;
        std::size_t count;
        // The run they are of, and the lowest and highest x among them.
        std::uint64_t run;
        double lowest;
        double highest;
    };
    const std::optional<Merge>& lastMerge() const noexcept { return lastMerge_; }

    // Every point, a waiting run's included.
    std::size_t size() const noexcept { return settled_ + pending_; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t maxPoints() const noexcept { return maxPoints_; }

    // Point i in x order, a waiting run's points included (found among them in a few steps).
    double x(std::size_t i) const;
    double y(std::size_t i) const;
    TColor colour(std::size_t i) const;
    std::string_view label(std::size_t i) const;

    // The ordered list and its summary, without a waiting run: after settle(), every point.
    // Valid until the next change.
    SeriesPoints list() const;
    // The run beside each point of list(), as an index into runNumbers().
    const RunColumn& listRuns() const noexcept { return list_.run; }

    // Number of points with x less than, or not greater than, the given value.
    std::size_t lowerBound(double x) const;
    std::size_t upperBound(double x) const;

    // From the first to the last finite x; nothing when there is none.
    std::optional<ValueRange> xRange() const;
    // The smallest and largest finite y, and the same of those above zero.
    std::optional<ValueRange> yRange() const;
    std::optional<ValueRange> positiveYRange() const;

    // Changes with every change of the points, so that views of them know when to look again.
    std::uint64_t revision() const noexcept { return revision_; }
    // Changes with every change that is not an append after the last point, so that a view of
    // the points can tell whether the points it saw are still there, at the same places.
    std::uint64_t rewriteRevision() const noexcept { return rewriteRevision_; }

    // Memory the points occupy: the pages written so far plus the labels.
    std::size_t memoryBytes() const;

private:
    struct Columns {
        explicit Columns(bool front = false) : roomInFront(front) {}

        PageArray<double> x;
        PageArray<double> y;
        PageArray<TColor> colour;
        RunColumn run;
        // Whether the columns take the address space of `limit` points before their first too,
        // so that a merge can move the points before a run's last place towards the front.
        bool roomInFront;
        // Room for n points, of a series of at most `limit`, whose runs take four bytes if
        // `wideRuns` (columns that hold points widen when the series does; a fresh one here);
        // their pages made present ahead unless told otherwise.
        void reserve(std::size_t n, std::size_t limit, bool wideRuns, bool present = true);
        // Points that fit before the first in every column.
        std::size_t frontRoom() const noexcept;
        // Moves the start of every column n points towards the front.
        void growFront(std::size_t n) noexcept;
    };
    // Where point i of the whole series is: in the list or in the waiting run, and at which
    // index there.
    struct Place {
        bool inRun;
        std::size_t index;
    };

    // The room given last: after the list or after the waiting run, for how many points, and
    // the series it was given for, which must not have changed when its points are taken.
    struct Room {
        bool toList;
        std::size_t capacity;
        std::size_t settled;
        std::size_t pending;
        std::uint64_t revision;
    };

    // A block in ascending order of x, without a NaN, written in place in one pass; false, with
    // nothing changed, for any other.
    bool addInPlace(std::span<const model::RunPoint> points, TColor colour);
    // The memory that n points after the list (toList) or after the waiting run take, their
    // pages made present if `present`.
    void reserveBlock(bool toList, std::size_t n, bool present = true);
    // The pass of addInPlace over n points at `from` of the list or the waiting run, copied
    // there from `points` first unless they were written there already (points empty); false,
    // with nothing changed but what lies beyond the points, for a block that holds a NaN x or is
    // not in ascending order.
    bool takeBlock(bool toList, std::size_t from, std::size_t n,
                   std::span<const model::RunPoint> points, TColor colour,
                   const Spread& spread = {});
    // Any other block: refused whole for a NaN x, otherwise sorted and then added.
    void addChecked(std::span<const model::RunPoint> points, TColor colour);
    void addSorted(std::span<const model::RunPoint> points, TColor colour);
    // Appends to the first `size` points of `to`; returns how many it then holds.
    std::size_t append(Columns& to, std::size_t size, std::span<const model::RunPoint> points,
                       TColor colour, std::uint32_t run);
    // The merge of settle() for runs of type R, the list's points from the run's last place
    // `last` on moved in one piece; returns the first position that moved.
    template <class R> std::size_t mergeRun(std::size_t last);
    // The merge of settle() that moves the list's first `moved` points, those before the run's
    // last place, towards the front, those before its first place `first` in one piece, and
    // leaves those after it where they are.
    template <class R> void mergeFront(std::size_t first, std::size_t moved);
    // Whether the waiting run can merge from the front, with the summary's room taken.
    bool canMergeFront();
    // The merge of the waiting points as lastMerge() tells it, none if they are of several runs.
    std::optional<Merge> waitingMerge() const;
    // Counts a block that went to the waiting run as a rewrite.
    void noteWaiting(std::size_t n) noexcept;
    // The index in runs_ of the run started last, made when its first point comes; past
    // RunColumn::kNarrowRuns runs the columns widen. Throws std::bad_alloc with nothing changed.
    std::uint32_t runIndex();
    std::size_t insertLabelled(double x, double y, std::string_view label, TColor colour);
    void noteY(double y) noexcept;
    Place place(std::size_t i) const;

    std::size_t maxPoints_;
    // The ordered list, then a run of points that belong after it in x order but have not been
    // merged in yet.
    Columns list_{true};
    std::size_t settled_ = 0;
    Columns run_;
    std::size_t pending_ = 0;
    // Describes the ordered list, settled_ points, not the waiting run.
    SeriesSummary summary_;
    // Non-empty labels only, by position in the list, sorted; a run's points never carry one.
    std::vector<std::pair<std::size_t, std::string>> labels_;
    // The numbers of the runs that added points, in the order they came; the run columns hold
    // indexes into it.
    std::vector<std::uint64_t> runs_;
    bool wideRuns_ = false;
    std::uint64_t currentRun_ = 0;
    std::optional<std::uint32_t> currentIndex_;
    std::optional<Room> room_;
    double yLower_;
    double yUpper_;
    double yLowestPositive_;
    std::uint64_t revision_ = 0;
    std::uint64_t rewriteRevision_ = 0;
    // rewriteRevision_ before the waiting run's first point came.
    std::uint64_t waitingSince_ = 0;
    std::optional<Merge> lastMerge_;
};

} // namespace chart
