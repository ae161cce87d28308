#include "SeriesData.h"

#include "SeriesFullError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace chart {

namespace {

std::size_t pageBytes(std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

std::size_t columnBytes(std::size_t n, bool wideRuns) {
    return 2 * pageBytes(n * sizeof(double)) + pageBytes(n * sizeof(TColor)) +
           pageBytes(RunColumn::bytesFor(n, wideRuns));
}

void checkX(double x) {
    if (std::isnan(x))
        throw std::invalid_argument("A chart point needs a number as its x value");
}

// The arrays of a series' columns, with runs of type R, for the merges' loops.
template <class R> struct Arrays {
    double* x;
    double* y;
    TColor* colour;
    R* run;

    void copy(std::size_t to, const Arrays& from, std::size_t at) const {
        x[to] = from.x[at];
        y[to] = from.y[at];
        colour[to] = from.colour[at];
        run[to] = from.run[at];
    }
    // Points [at, at + n) to `to` on, where the two may overlap.
    void move(std::size_t to, std::size_t at, std::size_t n) const {
        std::memmove(x + to, x + at, n * sizeof(*x));
        std::memmove(y + to, y + at, n * sizeof(*y));
        std::memmove(colour + to, colour + at, n * sizeof(*colour));
        std::memmove(run + to, run + at, n * sizeof(*run));
    }
};

template <class R, class Columns> Arrays<R> arraysOf(Columns& columns) {
    return {columns.x.data(), columns.y.data(), columns.colour.data(),
            columns.run.template data<R>()};
}

} // namespace

void SeriesData::Columns::reserve(std::size_t n, std::size_t limit, bool wideRuns, bool present) {
    const std::size_t front = roomInFront ? limit : 0;
    if (wideRuns && !run.wide())
        run.widen(0, limit, front);
    // The whole budget's address space at the first point: the columns then never move, and
    // never hold two copies while they grow.
    if (x.capacity() == 0) {
        x.reserveSpace(limit, front);
        y.reserveSpace(limit, front);
        colour.reserveSpace(limit, front);
        run.reserveSpace(limit, front);
    }
    x.reserve(n);
    y.reserve(n);
    colour.reserve(n);
    run.reserve(n);
    if (!present)
        return;
    x.prepare(n);
    y.prepare(n);
    colour.prepare(n);
    run.prepare(n);
}

std::size_t SeriesData::Columns::frontRoom() const noexcept {
    return std::min({x.frontRoom(), y.frontRoom(), colour.frontRoom(), run.frontRoom()});
}

void SeriesData::Columns::growFront(std::size_t n) noexcept {
    x.growFront(n);
    y.growFront(n);
    colour.growFront(n);
    run.growFront(n);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

SeriesData::SeriesData(std::size_t maxPoints)
    : maxPoints_(maxPoints), summary_(maxPoints), yLower_(kInf), yUpper_(-kInf),
      yLowestPositive_(kInf) {}

std::size_t SeriesData::add(double x, double y, std::string_view label, TColor colour) {
    checkX(x);
    if (size() >= maxPoints_)
        throw SeriesFullError(maxPoints_, 0);
    runIndex();
    std::size_t position;
    if (!label.empty()) {
        position = insertLabelled(x, y, label, colour);
    } else {
        const model::RunPoint point{x, y};
        addSorted(std::span(&point, 1), colour);
        // The new point is the last of the list or of the pending run; in the run, every earlier
        // run point has an x not above it and so comes before it.
        position = pending_ == 0
                       ? settled_ - 1
                       : static_cast<std::size_t>(
                             std::upper_bound(list_.x.data(), list_.x.data() + settled_, x) -
                             list_.x.data()) +
                             pending_ - 1;
    }
    noteY(y);
    ++revision_;
    return position;
}

void SeriesData::add(std::span<const model::RunPoint> points, TColor colour) {
    const std::size_t fit = std::min(points.size(), maxPoints_ - size());
    const auto stored = points.first(fit);
    if (!stored.empty())
        runIndex();
    if (!stored.empty() && !addInPlace(stored, colour))
        addChecked(stored, colour);
    if (fit < points.size())
        throw SeriesFullError(maxPoints_, fit);
}

bool SeriesData::addInPlace(std::span<const model::RunPoint> points, TColor colour) {
    // A block in order goes after the list or after the waiting run, where it is written in the
    // same pass that checks it and takes its y range; one that is not in order, or holds a NaN x,
    // leaves what it wrote beyond the points and goes the long way.
    const double first = points.front().x;
    if (pending_ > 0 && first < run_.x[pending_ - 1])
        settle();
    const bool toList = pending_ == 0 && (settled_ == 0 || first >= list_.x[settled_ - 1]);
    reserveBlock(toList, points.size());
    return takeBlock(toList, toList ? settled_ : pending_, points.size(), points, colour);
}

void SeriesData::reserveBlock(bool toList, std::size_t n, bool present) {
    // All the memory first: a failed allocation changes nothing. A waiting run takes the room
    // its merge will need as it grows, so that it can always be merged when the list is read.
    Columns& to = toList ? list_ : run_;
    to.reserve((toList ? settled_ : pending_) + n, maxPoints_, wideRuns_, present);
    if (!toList)
        list_.reserve(settled_ + pending_ + n, maxPoints_, wideRuns_, false);
    summary_.reserve(settled_ + (toList ? 0 : pending_) + n);
}

bool SeriesData::takeBlock(bool toList, std::size_t from, std::size_t n,
                           std::span<const model::RunPoint> points, TColor colour,
                           const Spread& spread) {
    Columns& to = toList ? list_ : run_;
    double* x = to.x.data() + from;
    double* y = to.y.data() + from;
    TColor* c = to.colour.data() + from;
    const std::uint32_t run = *currentIndex_;
    // What a piece of the block found; the pieces' findings are taken in order, so that equal
    // extremes come out as one pass over the whole finds them.
    struct Found {
        bool nan = false;
        bool ascending = true;
        double lower = kInf;
        double upper = -kInf;
        double lowestPositive = kInf;
    };
    constexpr std::size_t kPiece = std::size_t{1} << 18;
    const std::size_t pieces = spread ? std::max<std::size_t>(1, n / kPiece) : 1;
    // One piece needs no memory: a point added alone takes this pass too.
    Found alone;
    std::vector<Found> many(pieces > 1 ? pieces : 0);
    const std::span<Found> found =
        pieces > 1 ? std::span<Found>(many) : std::span<Found>(&alone, 1);
    to.run.visit([&](auto* runs) {
        using R = std::remove_pointer_t<decltype(runs)>;
        R* r = runs + from;
        const auto pass = [&](auto copy, std::size_t begin, std::size_t end, Found& f) {
            // The x before the piece, as the pass reads it: from the points it copies, or from
            // where they were written (which no piece writes then).
            double previous;
            if constexpr (decltype(copy)::value)
                previous = points[begin == 0 ? 0 : begin - 1].x;
            else
                previous = x[begin == 0 ? 0 : begin - 1];
            bool nan = false;
            bool ascending = true;
            double lower = f.lower;
            double upper = f.upper;
            double lowestPositive = f.lowestPositive;
            for (std::size_t i = begin; i < end; ++i) {
                double px;
                double py;
                if constexpr (decltype(copy)::value) {
                    px = points[i].x;
                    py = points[i].y;
                    x[i] = px;
                    y[i] = py;
                } else {
                    px = x[i];
                    py = y[i];
                }
                c[i] = colour;
                r[i] = static_cast<R>(run);
                nan |= std::isnan(px);
                ascending &= !(px < previous);
                previous = px;
                // Without a branch a point: a load that is not finite, or not above zero for
                // the lowest positive, stands in as an infinity that changes nothing.
                const bool finite = std::abs(py) <= std::numeric_limits<double>::max();
                const double low = finite ? py : kInf;
                const double high = finite ? py : -kInf;
                const double positive = py > 0 ? low : kInf;
                lower = low < lower ? low : lower;
                upper = high > upper ? high : upper;
                lowestPositive = positive < lowestPositive ? positive : lowestPositive;
            }
            f = {nan, ascending, lower, upper, lowestPositive};
        };
        const auto piece = [&](std::size_t k) {
            const std::size_t begin = k * n / pieces;
            const std::size_t end = (k + 1) * n / pieces;
            if (points.empty())
                pass(std::false_type{}, begin, end, found[k]);
            else
                pass(std::true_type{}, begin, end, found[k]);
        };
        if (pieces == 1)
            piece(0);
        else
            spread(pieces, piece);
    });
    bool nan = false;
    bool ascending = true;
    double lower = yLower_;
    double upper = yUpper_;
    double lowestPositive = yLowestPositive_;
    for (const Found& f : found) {
        nan |= f.nan;
        ascending &= f.ascending;
        lower = f.lower < lower ? f.lower : lower;
        upper = f.upper > upper ? f.upper : upper;
        lowestPositive = f.lowestPositive < lowestPositive ? f.lowestPositive : lowestPositive;
    }
    if (nan || !ascending)
        return false;
    if (toList) {
        settled_ += n;
        summary_.update(std::span(list_.y.data(), settled_),
                        std::span(list_.colour.data(), settled_), from, spread);
    } else {
        noteWaiting(n);
    }
    yLower_ = lower;
    yUpper_ = upper;
    yLowestPositive_ = lowestPositive;
    ++revision_;
    return true;
}

model::PointRoom SeriesData::room(std::size_t count, bool present) {
    room_.reset();
    if (count == 0 || count > maxPoints_ - size())
        return {};
    // A run goes on after its own points: after the waiting run while there is one. A block
    // that belongs elsewhere (the first of a run that lands among the points) moves once.
    const bool toList = pending_ == 0;
    reserveBlock(toList, count, present);
    Columns& to = toList ? list_ : run_;
    const std::size_t from = toList ? settled_ : pending_;
    room_ = Room{toList, count, settled_, pending_, revision_};
    return {to.x.data() + from, to.y.data() + from, count};
}

void SeriesData::addWritten(std::size_t count, TColor colour, const Spread& spread) {
    if (!room_ || room_->revision != revision_ || room_->settled != settled_ ||
        room_->pending != pending_ || count > room_->capacity)
        throw std::logic_error("A chart series took points written into room it no longer had");
    const bool toList = room_->toList;
    room_.reset();
    if (count == 0)
        return;
    runIndex();
    Columns& to = toList ? list_ : run_;
    const std::size_t from = toList ? settled_ : pending_;
    // Where add() would put the block: the same comparisons as addInPlace's.
    const double first = to.x[from];
    const bool there =
        toList ? settled_ == 0 || first >= list_.x[settled_ - 1] : !(first < run_.x[pending_ - 1]);
    if (there && takeBlock(toList, from, count, {}, colour, spread))
        return;
    // Elsewhere, or refused: the points leave the room (which add() may reuse or give back)
    // and take the way add() takes.
    std::vector<model::RunPoint> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {to.x[from + i], to.y[from + i]};
    add(std::span<const model::RunPoint>(points), colour);
}

void SeriesData::addChecked(std::span<const model::RunPoint> stored, TColor colour) {
    bool nan = false;
    for (const model::RunPoint& p : stored)
        nan |= std::isnan(p.x);
    if (nan)
        checkX(std::numeric_limits<double>::quiet_NaN());
    // Adding one by one places equal x values in the order they came, which is exactly what a
    // stable sort does; the sorted block then merges like a run's block.
    std::vector<model::RunPoint> sorted(stored.begin(), stored.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const model::RunPoint& a, const model::RunPoint& b) { return a.x < b.x; });
    addSorted(sorted, colour);
    for (const model::RunPoint& p : stored)
        noteY(p.y);
    ++revision_;
}

void SeriesData::clear() noexcept {
    list_ = Columns(true);
    settled_ = 0;
    run_ = Columns{};
    pending_ = 0;
    labels_.clear();
    labels_.shrink_to_fit();
    runs_.clear();
    runs_.shrink_to_fit();
    wideRuns_ = false;
    currentIndex_.reset();
    summary_.clear();
    lastMerge_.reset();
    ++rewriteRevision_;
    yLower_ = kInf;
    yUpper_ = -kInf;
    yLowestPositive_ = kInf;
    ++revision_;
}

void SeriesData::addSorted(std::span<const model::RunPoint> points, TColor colour) {
    const double first = points.front().x;
    if (pending_ > 0 && first < run_.x[pending_ - 1])
        settle();
    if (pending_ == 0 && (settled_ == 0 || first >= list_.x[settled_ - 1])) {
        const std::size_t from = settled_;
        // The summary's room first: once the points are in, its update must not fail.
        summary_.reserve(settled_ + points.size());
        settled_ = append(list_, settled_, points, colour, *currentIndex_);
        summary_.update(std::span(list_.y.data(), settled_),
                        std::span(list_.colour.data(), settled_), from);
    } else {
        // The room the merge will need, taken as the run grows: memory that runs out then stops
        // the run here, and what it has added can always be merged when the list is read. The
        // room only: its pages come as the merge writes them.
        list_.reserve(settled_ + pending_ + points.size(), maxPoints_, wideRuns_, false);
        summary_.reserve(settled_ + pending_ + points.size());
        append(run_, pending_, points, colour, *currentIndex_);
        noteWaiting(points.size());
    }
}

std::size_t SeriesData::append(Columns& to, std::size_t size,
                               std::span<const model::RunPoint> points, TColor colour,
                               std::uint32_t run) {
    to.reserve(size + points.size(), maxPoints_, wideRuns_);
    double* x = to.x.data() + size;
    double* y = to.y.data() + size;
    TColor* c = to.colour.data() + size;
    for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        c[i] = colour;
        to.run.set(size + i, run);
    }
    return size + points.size();
}

void SeriesData::startRun(std::uint64_t number) noexcept {
    currentRun_ = number;
    currentIndex_.reset();
}

std::uint32_t SeriesData::runIndex() {
    if (currentIndex_)
        return *currentIndex_;
    // A run started again without others between goes on in its entry; a number that comes
    // back later gets a second one, which reads the same.
    if (!runs_.empty() && runs_.back() == currentRun_) {
        currentIndex_ = static_cast<std::uint32_t>(runs_.size() - 1);
        return *currentIndex_;
    }
    runs_.reserve(runs_.size() + 1);
    if (runs_.size() == RunColumn::kNarrowRuns && !wideRuns_) {
        // Both columns wide, or neither: the list first, whose copy is kept only once the
        // waiting run's has been made too.
        RunColumn list = std::move(list_.run);
        try {
            list_.run = RunColumn{};
            list_.run.widen(0, maxPoints_, list_.x.frontRoom());
            list_.run.reserve(settled_);
            for (std::size_t i = 0; i < settled_; ++i)
                list_.run.set(i, list[i]);
            run_.run.widen(pending_, maxPoints_);
        } catch (...) {
            list_.run = std::move(list);
            throw;
        }
        wideRuns_ = true;
    }
    runs_.push_back(currentRun_);
    currentIndex_ = static_cast<std::uint32_t>(runs_.size() - 1);
    return *currentIndex_;
}

std::uint64_t SeriesData::run(std::size_t i) const {
    const Place p = place(i);
    return runs_[p.inRun ? run_.run[p.index] : list_.run[p.index]];
}

void SeriesData::forEachPointOf(std::uint64_t number,
                                const std::function<void(std::size_t)>& f) const {
    std::vector<bool> of(runs_.size());
    bool any = false;
    for (std::size_t r = 0; r < runs_.size(); ++r)
        any |= of[r] = runs_[r] == number;
    if (!any)
        return;
    if (pending_ == 0) {
        list_.run.visit([&](const auto* runs) {
            for (std::size_t i = 0; i < settled_; ++i)
                if (of[runs[i]])
                    f(i);
        });
        return;
    }
    for (std::size_t i = 0; i < size(); ++i) {
        const Place p = place(i);
        if (of[p.inRun ? run_.run[p.index] : list_.run[p.index]])
            f(i);
    }
}

std::size_t SeriesData::insertLabelled(double x, double y, std::string_view label, TColor colour) {
    settle();
    const std::size_t position = upperBound(x);
    // All the memory first, so that a failed allocation leaves the list as it was.
    list_.reserve(settled_ + 1, maxPoints_, wideRuns_);
    summary_.reserve(settled_ + 1);
    labels_.reserve(labels_.size() + 1);
    const std::size_t after = settled_ - position;
    std::memmove(list_.x.data() + position + 1, list_.x.data() + position, after * sizeof(double));
    std::memmove(list_.y.data() + position + 1, list_.y.data() + position, after * sizeof(double));
    std::memmove(list_.colour.data() + position + 1, list_.colour.data() + position,
                 after * sizeof(TColor));
    list_.run.shiftUp(position, after);
    list_.x[position] = x;
    list_.y[position] = y;
    list_.colour[position] = colour;
    list_.run.set(position, *currentIndex_);
    ++settled_;
    summary_.update(std::span(list_.y.data(), settled_), std::span(list_.colour.data(), settled_),
                    position);
    ++rewriteRevision_;

    auto it = std::lower_bound(labels_.begin(), labels_.end(), position,
                               [](const auto& entry, std::size_t p) { return entry.first < p; });
    for (auto moved = it; moved != labels_.end(); ++moved)
        ++moved->first;
    labels_.emplace(it, position, std::string(label));
    return position;
}

void SeriesData::noteY(double y) noexcept {
    if (!std::isfinite(y))
        return;
    yLower_ = std::min(yLower_, y);
    yUpper_ = std::max(yUpper_, y);
    if (y > 0)
        yLowestPositive_ = std::min(yLowestPositive_, y);
}

void SeriesData::noteWaiting(std::size_t n) noexcept {
    if (pending_ == 0)
        waitingSince_ = rewriteRevision_;
    pending_ += n;
    // The merged list differs from the one seen before at places inside it.
    ++rewriteRevision_;
}

std::optional<SeriesData::Merge> SeriesData::waitingMerge() const {
    const std::size_t m = pending_;
    bool one = true;
    // A run's points that wait have one index: a number that comes back gets another only
    // after a run between added points, which merged those waiting or waits with them.
    const std::uint64_t number = run_.run.visit([&](const auto* runs) {
        const auto first = runs[0];
        for (std::size_t i = 1; i < m; ++i)
            one &= runs[i] == first;
        return runs_[first];
    });
    if (!one)
        return std::nullopt;
    return Merge{waitingSince_, rewriteRevision_, settled_, m, number, run_.x[0], run_.x[m - 1]};
}

void SeriesData::settle(const Spread& spread) {
    if (pending_ == 0)
        return;
    const std::size_t n = settled_;
    const std::size_t m = pending_;
    const std::optional<Merge> merge = waitingMerge();
    // All the memory first, so that a failed allocation leaves the list and the run apart and
    // the summary as it was. The merge fills the list's new pages from the back as it gives the
    // run's back: they are not asked for up front, which would hold both at once.
    list_.reserve(n + m, maxPoints_, wideRuns_, false);
    summary_.reserve(n + m);
    // A run among the first points of a long list (a short run after a long one) moves the few
    // points before its last place towards the front, into the room there, instead of all those
    // after its first place towards the back; the summary's blocks of the points that stay
    // stay as they are.
    const double* lx = list_.x.data();
    const auto firstPlace = static_cast<std::size_t>(std::upper_bound(lx, lx + n, run_.x[0]) - lx);
    const auto lastPlace =
        static_cast<std::size_t>(std::upper_bound(lx, lx + n, run_.x[m - 1]) - lx);
    if (lastPlace < n - firstPlace && canMergeFront()) {
        if (wideRuns_)
            mergeFront<std::uint32_t>(firstPlace, lastPlace);
        else
            mergeFront<std::uint16_t>(firstPlace, lastPlace);
        settled_ = n + m;
        pending_ = 0;
        run_ = Columns{};
        summary_.updateFront(std::span(list_.y.data(), settled_),
                             std::span(list_.colour.data(), settled_), m, lastPlace + m);
        lastMerge_ = merge;
        return;
    }
    const std::size_t i =
        wideRuns_ ? mergeRun<std::uint32_t>(lastPlace) : mergeRun<std::uint16_t>(lastPlace);
    settled_ = n + m;
    pending_ = 0;
    run_ = Columns{};
    list_.reserve(settled_, maxPoints_, wideRuns_);
    // The points before position i did not move. The revisions stay: the points are the ones
    // counted since the run came, now in their places.
    summary_.update(std::span(list_.y.data(), settled_), std::span(list_.colour.data(), settled_),
                    i, spread);
    lastMerge_ = merge;
}

template <class R> std::size_t SeriesData::mergeRun(std::size_t last) {
    const std::size_t n = settled_;
    const std::size_t m = pending_;
    const Arrays<R> list = arraysOf<R>(list_);
    const Arrays<R> run = arraysOf<R>(run_);

    // Merge from the back into the grown list, so that no point is copied twice and the points
    // before the run's first x do not move at all. On equal x the list's point stays in front.
    // Those after the run's last x go first, all together.
    list.move(last + m, last, n - last);
    std::size_t label = labels_.size();
    for (; label > 0 && labels_[label - 1].first >= last; --label)
        labels_[label - 1].first += m;
    std::size_t i = last;
    std::size_t j = m;
    std::size_t k = last + m;
    // The run's points already merged are given back as the merge goes, so that the series
    // never holds the run twice over.
    constexpr std::size_t kGiveBack = std::size_t{1} << 16;
    while (j > 0) {
        if ((j & (kGiveBack - 1)) == 0) {
            run_.x.discardFrom(j);
            run_.y.discardFrom(j);
            run_.colour.discardFrom(j);
            run_.run.discardFrom(j);
        }
        --k;
        if (i > 0 && list.x[i - 1] > run.x[j - 1]) {
            --i;
            list.copy(k, list, i);
            if (label > 0 && labels_[label - 1].first == i)
                labels_[--label].first = k;
        } else {
            --j;
            list.copy(k, run, j);
        }
    }
    return i;
}

bool SeriesData::canMergeFront() {
    const std::size_t m = pending_;
    if (list_.frontRoom() < m || summary_.frontRoom() < m)
        return false;
    try {
        summary_.reserve(settled_ + m, m);
    } catch (const std::bad_alloc&) {
        // The room for the merge from the back was taken as the run grew.
        return false;
    }
    return true;
}

template <class R> void SeriesData::mergeFront(std::size_t first, std::size_t moved) {
    const std::size_t m = pending_;
    list_.growFront(m);
    const Arrays<R> list = arraysOf<R>(list_);
    const Arrays<R> run = arraysOf<R>(run_);

    // Merge from the front into the room before the list: list point i is read at m + i and
    // written at i + j, before it, so that no point is copied twice and those from the run's
    // last place on do not move at all. On equal x the list's point stays in front. Those
    // before the run's first x go first, all together, and keep their positions.
    list.move(0, m, first);
    std::size_t i = first;
    std::size_t j = 0;
    std::size_t label = 0;
    while (label < labels_.size() && labels_[label].first < first)
        ++label;
    // The run's points already merged are given back as the merge goes, so that the series
    // never holds the run twice over.
    constexpr std::size_t kGiveBack = std::size_t{1} << 16;
    while (j < m) {
        if (j > 0 && (j & (kGiveBack - 1)) == 0) {
            run_.x.discardBefore(j);
            run_.y.discardBefore(j);
            run_.colour.discardBefore(j);
            run_.run.discardBefore(j);
        }
        const std::size_t k = i + j;
        if (i < moved && list.x[m + i] <= run.x[j]) {
            list.copy(k, list, m + i);
            if (label < labels_.size() && labels_[label].first == i)
                labels_[label++].first = k;
            ++i;
        } else {
            list.copy(k, run, j);
            ++j;
        }
    }
    // The points after the run's last place are where they were, m places further on.
    for (; label < labels_.size(); ++label)
        labels_[label].first += m;
}

SeriesData::Place SeriesData::place(std::size_t i) const {
    if (pending_ == 0)
        return {false, i};
    // The first i points of the merged order take some a from the list and i - a from the run;
    // a list point goes before a run point of the same x. The smallest a for which no run point
    // taken would come after the first list point left out is the one.
    const double* lx = list_.x.data();
    const double* rx = run_.x.data();
    std::size_t lo = i > pending_ ? i - pending_ : 0;
    std::size_t hi = std::min(i, settled_);
    while (lo < hi) {
        const std::size_t a = lo + (hi - lo) / 2;
        const std::size_t b = i - a;
        if (b > 0 && a < settled_ && !(rx[b - 1] < lx[a]))
            lo = a + 1;
        else
            hi = a;
    }
    const std::size_t a = lo;
    const std::size_t b = i - a;
    if (a < settled_ && (b >= pending_ || lx[a] <= rx[b]))
        return {false, a};
    return {true, b};
}

double SeriesData::x(std::size_t i) const {
    const Place p = place(i);
    return p.inRun ? run_.x[p.index] : list_.x[p.index];
}

double SeriesData::y(std::size_t i) const {
    const Place p = place(i);
    return p.inRun ? run_.y[p.index] : list_.y[p.index];
}

TColor SeriesData::colour(std::size_t i) const {
    const Place p = place(i);
    return p.inRun ? run_.colour[p.index] : list_.colour[p.index];
}

std::string_view SeriesData::label(std::size_t i) const {
    const Place p = place(i);
    if (p.inRun)
        return {};
    auto it = std::lower_bound(labels_.begin(), labels_.end(), p.index,
                               [](const auto& entry, std::size_t at) { return entry.first < at; });
    return it != labels_.end() && it->first == p.index ? std::string_view(it->second)
                                                       : std::string_view();
}

SeriesPoints SeriesData::list() const {
    return {std::span(list_.x.data(), settled_), std::span(list_.y.data(), settled_),
            std::span(list_.colour.data(), settled_), &summary_};
}

std::size_t SeriesData::lowerBound(double x) const {
    const double* l = list_.x.data();
    const double* r = run_.x.data();
    return static_cast<std::size_t>((std::lower_bound(l, l + settled_, x) - l) +
                                    (std::lower_bound(r, r + pending_, x) - r));
}

std::size_t SeriesData::upperBound(double x) const {
    const double* l = list_.x.data();
    const double* r = run_.x.data();
    return static_cast<std::size_t>((std::upper_bound(l, l + settled_, x) - l) +
                                    (std::upper_bound(r, r + pending_, x) - r));
}

std::optional<ValueRange> SeriesData::xRange() const {
    constexpr double kMax = std::numeric_limits<double>::max();
    const std::size_t first = lowerBound(-kMax);
    const std::size_t end = upperBound(kMax);
    if (first >= end)
        return std::nullopt;
    return ValueRange{x(first), x(end - 1)};
}

std::optional<ValueRange> SeriesData::yRange() const {
    if (yLower_ > yUpper_)
        return std::nullopt;
    return ValueRange{yLower_, yUpper_};
}

std::optional<ValueRange> SeriesData::positiveYRange() const {
    if (!(yLowestPositive_ <= yUpper_))
        return std::nullopt;
    return ValueRange{yLowestPositive_, yUpper_};
}

std::size_t SeriesData::memoryBytes() const {
    std::size_t bytes = columnBytes(settled_, wideRuns_) + columnBytes(pending_, wideRuns_) +
                        summary_.memoryBytes() + runs_.capacity() * sizeof(std::uint64_t);
    for (const auto& [position, text] : labels_)
        bytes += sizeof(position) + sizeof(text) + text.capacity();
    return bytes;
}

} // namespace chart
