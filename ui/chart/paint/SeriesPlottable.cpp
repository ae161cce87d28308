#include "SeriesPlottable.h"

#include "AxisMappingOf.h"
#include "ChartStyle.h"
#include "FrameThreads.h"
#include "LaterRelease.h"
#include "NearestPoint.h"
#include "OrderedLayers.h"
#include "RunSplit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

namespace chart {

namespace {

// QPointF's own == is fuzzy; points the loop carries over are equal bit for bit, which is quick
// to tell.
bool same(const QPointF& a, const QPointF& b) {
    return (a.x() == b.x() && a.y() == b.y()) || a == b;
}

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Keys are told apart bit for bit: 0 and -0 are two keys.
template <typename T> bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether `values` begin with `own`, bit for bit.
template <typename T> bool begins(std::span<const T> values, std::span<const T> own) {
    return values.size() >= own.size() &&
           std::memcmp(values.data(), own.data(), own.size_bytes()) == 0;
}

// Appends value k to a column of a run line, kept in `pool` with the columns of the other lines.
// Runs that share their steps share their keys, and runs of one colour their colours: a line
// takes another's column for as long as the values are its own, bit for bit, and its own copy,
// with room for `counted`, from the first that differs.
template <typename T>
void addShared(std::shared_ptr<std::vector<T>>& column,
               std::vector<std::shared_ptr<std::vector<T>>>& pool, std::size_t k, const T& value,
               std::size_t counted) {
    if (!column) {
        for (const std::shared_ptr<std::vector<T>>& other : pool)
            if (sameBits(other->front(), value)) {
                column = other;
                return;
            }
        column = pool.emplace_back(std::make_shared<std::vector<T>>());
        column->reserve(counted);
    } else if (k < column->size()) {
        if (sameBits((*column)[k], value))
            return;
        auto own = std::make_shared<std::vector<T>>();
        own->reserve(std::max(counted, k + 1));
        own->assign(column->begin(), column->begin() + static_cast<std::ptrdiff_t>(k));
        column = pool.emplace_back(std::move(own));
    }
    column->push_back(value);
}

// The column in `pool` that begins with `own`, or a new one that takes `own` over.
template <typename T>
std::shared_ptr<std::vector<T>> sharedColumn(std::vector<std::shared_ptr<std::vector<T>>>& pool,
                                             std::vector<T>&& own, std::size_t count) {
    const std::span<const T> values(own.data(), count);
    for (const std::shared_ptr<std::vector<T>>& other : pool)
        if (begins<T>(*other, values))
            return other;
    return pool.emplace_back(std::make_shared<std::vector<T>>(std::move(own)));
}

// Liang-Barsky: the part of a segment inside the rectangle, or nothing. Far-off points must not
// reach the paint engine, whose fixed-point coordinates would overflow when the view is zoomed in
// deeply.
std::optional<std::pair<QPointF, QPointF>> clipSegment(const QRectF& r, QPointF a, QPointF b) {
    // Most segments lie inside, where the cut below would leave them as they are.
    const auto inside = [&r](const QPointF& p) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    if (inside(a) && inside(b))
        return std::pair(a, b);
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    const QPointF start = a;
    if (t1 < 1)
        b = start + QPointF(dx * t1, dy * t1);
    if (t0 > 0)
        a = start + QPointF(dx * t0, dy * t0);
    return std::pair(a, b);
}

} // namespace

SeriesPlottable::SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesData& data,
                                 const FrameInputs& frame)
    : QCPAbstractPlottable(keyAxis, valueAxis), data_(data), frame_(frame) {
    // One-pixel lines without smoothing: crisp, and far quicker on dense curves.
    setAntialiased(false);
    setSelectable(QCP::stNone);
    setBrush(Qt::NoBrush);
}

AxisMapping SeriesPlottable::mapping() const {
    return mappingOf(*mKeyAxis, frame_.keyScale, *mValueAxis, frame_.valueScale);
}

const std::vector<SeriesPlottable::Vertex>&
SeriesPlottable::vertices(const SeriesData& data, ListLine& line, const AxisMapping& mapping) {
    const Made now{data.revision(), data.rewriteRevision(), data.size(), mapping.key(),
                   mapping.value().scale().logarithmic()};
    if (line.made == now)
        return line.vertices;
    const SeriesPoints points = data.list();
    const bool appended =
        line.made && line.made->key == now.key && line.made->logarithmic == now.logarithmic &&
        line.made->rewriteRevision == now.rewriteRevision && now.size > line.made->size;
    if (appended) {
        // Only appended: the columns before the first new point keep their picks.
        line.reduction.extend(points, mapping, line.made->size);
    } else {
        line.reduction.reduce(points, mapping);
    }
    line.made = now;
    // The few points drawn, copied out of the long arrays so that drawing reads them in order.
    const std::vector<std::size_t>& picked = line.reduction.picked();
    line.vertices.resize(picked.size());
    const double* x = points.x.data();
    const double* y = points.y.data();
    const TColor* colour = points.colour.data();
    // The picks lie far apart in long arrays; asking for later ones early overlaps the waits.
    constexpr std::size_t kAhead = 16;
    const std::size_t count = picked.size();
    for (std::size_t t = 0; t < count; ++t) {
        if (t + kAhead < count) {
            const std::size_t later = picked[t + kAhead];
            __builtin_prefetch(x + later);
            __builtin_prefetch(y + later);
            __builtin_prefetch(colour + later);
        }
        const std::size_t i = picked[t];
        line.vertices[t] = {x[i], y[i], colour[i]};
    }
    return line.vertices;
}

SeriesPlottable::DrawnPoints SeriesPlottable::drawn(const std::vector<Vertex>& vertices) {
    DrawnPoints points;
    points.reserve(vertices.size());
    for (const Vertex& v : vertices)
        points.emplace_back(v.x, v.y, v.colour);
    return points;
}

std::vector<SeriesPlottable::DrawnRun> SeriesPlottable::drawnRuns() const {
    std::vector<DrawnRun> runs;
    if (listRun_)
        runs.push_back({*listRun_, drawn(own_.vertices)});
    for (const std::unique_ptr<RunLine>& line : runLines_)
        runs.push_back({line->number, drawn(line->vertices)});
    return runs;
}

SeriesPlottable::DrawnPoints SeriesPlottable::drawnShownLine() const {
    return shown_ ? drawn(shown_->line.vertices) : DrawnPoints{};
}

void SeriesPlottable::setEmphasis(std::vector<std::uint64_t> runs) {
    std::sort(runs.begin(), runs.end());
    if (runs == emphasis_)
        return;
    emphasis_ = std::move(runs);
    // Runs apart, every run shown has its line whatever stands out: only the order they are
    // drawn in and their fading change, which each frame works out.
    if (!apart_)
        gathered_.reset();
}

void SeriesPlottable::setRunsApart(bool apart) {
    if (apart == apart_)
        return;
    apart_ = apart;
    gathered_.reset();
}

void SeriesPlottable::setHidden(std::vector<std::uint64_t> runs) {
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    if (runs == hidden_)
        return;
    hidden_ = std::move(runs);
    gathered_.reset();
}

bool SeriesPlottable::isHidden(std::uint64_t run) const {
    return std::binary_search(hidden_.begin(), hidden_.end(), run);
}

bool SeriesPlottable::standsOut(std::uint64_t run) const {
    return std::binary_search(emphasis_.begin(), emphasis_.end(), run);
}

std::optional<std::uint64_t> SeriesPlottable::onlyRun() const {
    const std::vector<std::uint64_t>& runs = data_.runNumbers();
    if (runs.empty() || std::any_of(runs.begin(), runs.end(),
                                    [&runs](std::uint64_t r) { return r != runs.front(); }))
        return std::nullopt;
    return runs.front();
}

SeriesPlottable::RunLine* SeriesPlottable::lineFor(std::uint64_t number) {
    runLines_.push_back(std::make_unique<RunLine>());
    RunLine* line = runLines_.back().get();
    line->number = number;
    return line;
}

SeriesPlottable::Route& SeriesPlottable::routeOf(std::uint64_t number) {
    // Run numbers count from 1, so a table finds the most; the rare far one is looked up.
    Route* route = nullptr;
    if (number < kNearRuns) {
        if (nearRoutes_.size() <= number)
            nearRoutes_.resize(static_cast<std::size_t>(number) + 1);
        route = &nearRoutes_[static_cast<std::size_t>(number)];
    } else {
        route = &farRoutes_[number];
    }
    if (!route->known) {
        route->known = true;
        if (!isHidden(number)) {
            // A line is made when its first point comes, so that no run without points has one.
            if (apart_) {
                route->lines[0] = lineFor(number);
            } else {
                route->shown = shown_ != nullptr;
                if (standsOut(number))
                    route->lines[1] = lineFor(number);
            }
        }
    }
    return *route;
}

void SeriesPlottable::route(std::size_t from, std::size_t to, bool count) {
    // The settled list is read straight from its arrays; where a point goes is looked up again
    // only when its run differs from the last one's.
    const SeriesPoints list = data_.list();
    const bool settled = list.size() == data_.size();
    const Route* route = nullptr;
    std::uint64_t last = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint64_t number = settled ? data_.listRun(i) : data_.run(i);
        if (!route || number != last) {
            last = number;
            // Runs shown together mostly take turns point by point: the table is read here.
            route = number < nearRoutes_.size() && nearRoutes_[number].known ? &nearRoutes_[number]
                                                                             : &routeOf(number);
        }
        if (route->shown && !count)
            toShown(list, i, settled);
        for (RunLine* line : route->lines) {
            if (!line)
                continue;
            if (count) {
                ++line->counted;
            } else if (settled) {
                append(*line, list.x[i], list.y[i], list.colour[i]);
            } else {
                append(*line, data_.x(i), data_.y(i), data_.colour(i));
            }
        }
    }
    flushShown();
}

void SeriesPlottable::toShown(const SeriesPoints& list, std::size_t i, bool settled) {
    const TColor colour = settled ? list.colour[i] : data_.colour(i);
    // The line takes blocks of one colour, and no block so long that it costs memory of note.
    constexpr std::size_t kBlock = 1 << 14;
    if (!shownBlock_.empty() && (colour != shownColour_ || shownBlock_.size() == kBlock))
        flushShown();
    shownColour_ = colour;
    if (settled)
        shownBlock_.push_back({list.x[i], list.y[i]});
    else
        shownBlock_.push_back({data_.x(i), data_.y(i)});
}

void SeriesPlottable::flushShown() {
    if (!shown_ || shownBlock_.empty())
        return;
    // A block in order after the line's points is written in place; one that lands among them
    // waits and is merged in by settle(), as the series' own list takes a run's.
    shown_->data.add(shownBlock_, shownColour_);
    shownBlock_.clear();
}

void SeriesPlottable::append(RunLine& line, double x, double y, TColor colour) {
    const std::size_t k = line.y.size();
    addShared(line.x, keys_, k, x, line.counted);
    addShared(line.colour, colours_, k, colour, line.counted);
    line.y.push_back(y);
}

void SeriesPlottable::summarise(RunLine& line, SeriesSummary::FreshPages pages) {
    // The summary describes the points it saw before; only blocks from there on are made.
    line.summary.reserve(line.y.size());
    line.summary.update(line.y, std::span(line.colour->data(), line.y.size()), line.summary.size(),
                        {}, pages);
}

void SeriesPlottable::gather() {
    gatherLines();
    settleLines();
}

void SeriesPlottable::settleLines(const Spread& spread) {
    if (shown_)
        shown_->data.settle(spread);
}

void SeriesPlottable::gatherLines() {
    const Gathered now{data_.revision(), data_.rewriteRevision(), data_.size()};
    if (gathered_ && gathered_->revision == now.revision)
        return;
    const std::optional<std::uint64_t> only = apart_ ? onlyRun() : std::nullopt;
    // The one line through all points needs no lines of runs.
    const bool plain = !apart_ && hidden_.empty() && emphasis_.empty();
    const bool kept = gathered_ && !listRun_ && !only && !plain;
    const bool appended =
        kept && gathered_->rewriteRevision == now.rewriteRevision && now.size >= gathered_->size;
    const std::size_t lines = runLines_.size();
    if (appended) {
        // Only points after those gathered came: they go to the ends of their lines.
        route(gathered_->size, now.size, false);
    }
    if (appended || (kept && takeMerged(now))) {
        if (runLines_.size() > lines)
            std::sort(runLines_.begin(), runLines_.end(),
                      [](const auto& a, const auto& b) { return a->number < b->number; });
    } else {
        // The lines go back to the system meanwhile: the frame that drops them need not wait.
        // The one line gathers afresh whenever points come, mostly with no lines to drop.
        if (!runLines_.empty() || !keys_.empty() || !colours_.empty() || shown_)
            LaterRelease::shared().release(
                std::make_tuple(std::exchange(runLines_, {}), std::exchange(keys_, {}),
                                std::exchange(colours_, {}), std::exchange(shown_, nullptr)));
        order_.clear();
        nearRoutes_.clear();
        farRoutes_.clear();
        shownBlock_.clear();
        listRun_.reset();
        if (only) {
            // One run: it is drawn from the series' own points, unless it is hidden.
            if (!isHidden(*only))
                listRun_ = only;
        } else if (!plain) {
            ++fullGathers_;
            LaterRelease::shared().wait();
            if (!apart_ && !hidden_.empty())
                shown_ = std::make_unique<ShownLine>(data_.maxPoints());
            if (!splitRuns()) {
                // One walk counts each line's points, so that the lines take no more memory
                // than they hold, the next copies them. The line of the runs shown grows as it
                // goes, and with no run standing out there are no other lines to count for.
                if (apart_ || !emphasis_.empty())
                    route(0, now.size, true);
                for (const std::unique_ptr<RunLine>& line : runLines_)
                    line->y.reserve(line->counted);
                route(0, now.size, false);
            }
            std::sort(runLines_.begin(), runLines_.end(),
                      [](const auto& a, const auto& b) { return a->number < b->number; });
        }
    }
    // Each line's summary on a thread of its own, where there is enough to summarise.
    std::size_t unsummarised = 0;
    for (const std::unique_ptr<RunLine>& line : runLines_)
        unsummarised += line->y.size() - line->summary.size();
    if (unsummarised >= kSplitLeast && runLines_.size() > 1 && FrameThreads::shared().count() > 1) {
        // Their memory first, on this thread alone: a mapping made holds up the threads' page
        // faults meanwhile.
        for (const std::unique_ptr<RunLine>& line : runLines_)
            line->summary.reserve(line->y.size());
        // Each thread then takes the pages it writes as it goes, while the others do.
        FrameThreads::shared().run(runLines_.size(), [this](std::size_t k) {
            summarise(*runLines_[k], SeriesSummary::FreshPages::AsWritten);
        });
    } else {
        // This thread alone, without frame threads (under an address-space limit) too: it asks
        // for the pages ahead.
        for (const std::unique_ptr<RunLine>& line : runLines_)
            summarise(*line);
    }
    gathered_ = now;
}

bool SeriesPlottable::splitRuns() {
    FrameThreads& threads = FrameThreads::shared();
    const SeriesPoints list = data_.list();
    if (threads.count() < 2 || list.size() != data_.size() || list.size() < kSplitLeast)
        return false;
    if (shown_)
        splitShown(list, threads);
    // A part for each run that has a line, whichever places in the table of runs it holds; its
    // line is made only if it has points.
    const std::vector<std::uint64_t>& numbers = data_.runNumbers();
    std::vector<std::uint32_t> partOf(numbers.size(), run_split::kLeftOut);
    std::vector<std::uint64_t> partRun;
    std::map<std::uint64_t, std::uint32_t> parts;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const std::uint64_t number = numbers[k];
        if (isHidden(number) || !(apart_ || standsOut(number)))
            continue;
        const auto [at, added] =
            parts.try_emplace(number, static_cast<std::uint32_t>(partRun.size()));
        if (added)
            partRun.push_back(number);
        partOf[k] = at->second;
    }
    if (partRun.empty())
        return true;
    // A list of one colour, as the window's mostly are, needs no colours copied: its lines share
    // one column of that colour.
    const bool oneColour =
        list.summary && list.summary->size() == list.size() &&
        list.summary->stretch(list.y, list.colour, 0, list.size(), {.oneColour = true}).end ==
            list.size();
    run_split::Parts split =
        run_split::split(list, data_.listRuns(), partOf, partRun.size(), threads, !oneColour);
    // Runs that share their steps share their keys. Most runs' steps begin those of the longest,
    // which the split finds; the rest look for keys that their own begin, longest first.
    std::vector<std::size_t> longestFirst(partRun.size());
    std::iota(longestFirst.begin(), longestFirst.end(), std::size_t{0});
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [&split](std::size_t a, std::size_t b) {
                         return split.parts[a].size() > split.parts[b].size();
                     });
    std::shared_ptr<std::vector<double>> longestKeys;
    std::shared_ptr<std::vector<TColor>> oneColumn;
    for (const std::size_t p : longestFirst) {
        run_split::Part& part = split.parts[p];
        if (part.size() == 0)
            continue;
        RunLine* line = routeOf(partRun[p]).lines[apart_ ? 0 : 1];
        line->counted = part.size();
        line->x = part.sharesLongest && longestKeys
                      ? longestKeys
                      : sharedColumn(keys_, std::move(part.keys), part.size());
        if (p == split.longest)
            longestKeys = line->x;
        line->y = std::move(part.y);
        if (!oneColour)
            line->colour = colours_.emplace_back(
                std::make_shared<std::vector<TColor>>(std::move(part.colour)));
        else if (!oneColumn)
            // The longest part comes first: the column is long enough for all.
            oneColumn = line->colour = colours_.emplace_back(
                std::make_shared<std::vector<TColor>>(part.size(), list.colour.front()));
        else
            line->colour = oneColumn;
    }
    return true;
}

void SeriesPlottable::splitShown(const SeriesPoints& list, FrameThreads& threads) {
    const std::vector<std::uint64_t>& numbers = data_.runNumbers();
    std::vector<std::uint8_t> kept(numbers.size(), 0);
    for (std::size_t k = 0; k < numbers.size(); ++k)
        kept[k] = isHidden(numbers[k]) ? 0 : 1;
    const run_split::Kept count = run_split::countKept(list, data_.listRuns(), kept, threads);
    if (count.count == 0)
        return;
    if (!count.oneColour) {
        // The line takes a block for each colour: the walk hands them over.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (kept[data_.listRuns()[i]])
                toShown(list, i, true);
        flushShown();
        return;
    }
    // One block, written straight into the line's room by the threads, which make its pages.
    const model::PointRoom room = shown_->data.room(count.count, false);
    if (room.capacity < count.count)
        throw std::bad_alloc();
    run_split::copyKept(list, data_.listRuns(), kept, count, room.x, room.y, threads);
    shown_->data.addWritten(count.count, count.colour, threads.spread());
}

bool SeriesPlottable::takeMerged(const Gathered& now) {
    // The merge must be the only rewrite since the lines were gathered, of the list they saw.
    const std::optional<SeriesData::Merge>& merge = data_.lastMerge();
    if (!merge || merge->rewriteBefore != gathered_->rewriteRevision ||
        merge->rewriteAfter != now.rewriteRevision || merge->sizeBefore != gathered_->size ||
        now.size < merge->sizeBefore + merge->count || data_.list().size() != now.size)
        return false;
    const Route& merged = routeOf(merge->run);
    // The points go at the ends of a run's own line only if they come after its points, as they
    // mostly do. On an equal x the points there before come first. The line of every run shown
    // takes them where they land among its points, as the list did.
    for (const RunLine* line : merged.lines)
        if (line && !line->y.empty() && merge->lowest < (*line->x)[line->y.size() - 1])
            return false;
    if (merged.lines[0] || merged.lines[1] || merged.shown) {
        // The run's points from the merge's lowest x to its highest are the merged ones if there
        // are as many as it merged: the run had none there before.
        const SeriesPoints list = data_.list();
        const std::size_t to = data_.upperBound(merge->highest);
        std::size_t found = 0;
        for (std::size_t i = data_.lowerBound(merge->lowest); i < to; ++i) {
            if (data_.listRun(i) != merge->run)
                continue;
            ++found;
            if (merged.shown)
                toShown(list, i, true);
            for (RunLine* line : merged.lines)
                if (line)
                    append(*line, list.x[i], list.y[i], list.colour[i]);
        }
        if (found != merge->count)
            return false;
        flushShown();
    }
    // Then what came after the last point since the merge.
    route(merge->sizeBefore + merge->count, now.size, false);
    return true;
}

void SeriesPlottable::draw(QCPPainter* painter) {
    if (std::exchange(drawnBefore_, false))
        return;
    if (data_.empty() || !mKeyAxis || !mValueAxis)
        return;
    const AxisMapping mapping = this->mapping();
    applyDefaultAntialiasingHint(painter);
    painter->setBrush(Qt::NoBrush);
    gather();
    if (scratch_.empty())
        scratch_.resize(ordered_layers::maxThreads());
    Scratch& scratch = scratch_.front();
    const bool fade = fades();
    if (apart_) {
        if (listRun_) {
            drawLine(painter, vertices(data_, own_, mapping), mapping,
                     fade && !standsOut(*listRun_), scratch, *listRun_);
            return;
        }
        orderRuns();
        drawRuns(painter, mapping);
        return;
    }
    if (shown_) {
        if (!shown_->data.empty())
            drawLine(painter, vertices(shown_->data, shown_->line, mapping), mapping, fade,
                     scratch);
    } else {
        drawLine(painter, vertices(data_, own_, mapping), mapping, fade, scratch);
    }
    for (const std::unique_ptr<RunLine>& run : runLines_)
        drawRun(painter, *run, mapping, false, false, scratch);
}

bool SeriesPlottable::fades() const {
    // A selection of hidden runs only fades nothing: none of them is there to stand out.
    return std::any_of(emphasis_.begin(), emphasis_.end(),
                       [this](std::uint64_t run) { return !isHidden(run); });
}

void SeriesPlottable::orderRuns() {
    // While some stand out, the other runs first, faded, then those standing out over them.
    const bool fade = fades();
    order_.clear();
    if (fade)
        for (const std::unique_ptr<RunLine>& run : runLines_)
            if (!standsOut(run->number))
                order_.push_back({run.get(), true});
    for (const std::unique_ptr<RunLine>& run : runLines_)
        if (!fade || standsOut(run->number))
            order_.push_back({run.get(), false});
}

bool SeriesPlottable::prepareRuns() {
    if (!apart_ || data_.empty() || !mKeyAxis || !mValueAxis)
        return false;
    gather();
    if (listRun_)
        return false;
    if (scratch_.empty())
        scratch_.resize(ordered_layers::maxThreads());
    orderRuns();
    return true;
}

std::vector<SeriesPlottable*> SeriesPlottable::followers() const {
    std::vector<SeriesPlottable*> after;
    if (layer() == nullptr)
        return after;
    // The layer draws its children in this order, each under its own clip and smoothing.
    const QList<QCPLayerable*> children = layer()->children();
    for (qsizetype i = children.indexOf(const_cast<SeriesPlottable*>(this)) + 1;
         i > 0 && i < children.size(); ++i) {
        if (!children[i]->realVisibility())
            continue;
        auto* next = dynamic_cast<SeriesPlottable*>(children[i]);
        if (next == nullptr || next->clipRect() != clipRect() ||
            next->antialiased() != antialiased())
            break;
        after.push_back(next);
    }
    return after;
}

void SeriesPlottable::drawRuns(QPainter* painter, const AxisMapping& mapping) {
    // This series' lines, then those of each series after it that draws lines apart too.
    struct Part {
        SeriesPlottable* series;
        AxisMapping mapping;
    };
    std::vector<Part> parts{{this, mapping}};
    for (SeriesPlottable* next : followers()) {
        if (!next->prepareRuns())
            break;
        parts.push_back({next, next->mapping()});
    }
    struct Item {
        std::size_t part;
        std::size_t line;
    };
    std::vector<Item> items;
    weights_.clear();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // A line costs about its points, but no more than the few a column keeps.
        const std::size_t most =
            4 * static_cast<std::size_t>(std::max(1, parts[p].mapping.columns()));
        for (std::size_t k = 0; k < parts[p].series->order_.size(); ++k) {
            items.push_back({p, k});
            weights_.push_back(std::min(parts[p].series->order_[k].line->y.size(), most));
        }
    }
    const auto one = [&parts, &items](QPainter* p, std::size_t item, std::size_t thread,
                                      TileMarks* marks) {
        const Part& part = parts[items[item].part];
        SeriesPlottable& series = *part.series;
        const Drawn& drawn = series.order_[items[item].line];
        Scratch& scratch = series.scratch_[thread];
        scratch.marks = marks;
        series.drawRun(p, *drawn.line, part.mapping, drawn.faded, true, scratch);
        scratch.marks = nullptr;
    };
    // Below this much, waking the threads costs more than they save.
    constexpr std::size_t kThreadedWork = 16384;
    const int pen = ChartStyle::linePixels(painter->device()->devicePixelRatioF());
    if (std::accumulate(weights_.begin(), weights_.end(), std::size_t{0}) >= kThreadedWork &&
        ordered_layers::paint(painter, weights_, pen, one)) {
        for (std::size_t p = 1; p < parts.size(); ++p)
            parts[p].series->drawnBefore_ = true;
        return;
    }
    // One after another, each series draws its own.
    for (std::size_t item = 0; item < order_.size(); ++item)
        one(painter, item, 0, nullptr);
}

void SeriesPlottable::drawRun(QPainter* painter, RunLine& run, const AxisMapping& mapping,
                              bool faded, bool shaded, Scratch& scratch) {
    const SeriesPoints points{std::span(run.x->data(), run.y.size()), run.y,
                              std::span(run.colour->data(), run.y.size()), &run.summary};
    const LineMade now{run.y.size(), mapping.key(), mapping.value().scale().logarithmic()};
    const bool sameView =
        run.made && run.made->key == now.key && run.made->logarithmic == now.logarithmic;
    if (!sameView || now.size < run.made->size)
        run.reduction.reduce(points, mapping);
    else if (now.size > run.made->size)
        run.reduction.extend(points, mapping, run.made->size);
    if (!sameView || now.size != run.made->size) {
        run.vertices.clear();
        for (const std::size_t i : run.reduction.picked())
            run.vertices.push_back({(*run.x)[i], run.y[i], (*run.colour)[i]});
    }
    run.made = now;
    drawLine(painter, run.vertices, mapping, faded, scratch, shaded ? run.number : 0);
}

void SeriesPlottable::drawLine(QPainter* painter, const std::vector<Vertex>& points,
                               const AxisMapping& mapping, bool faded, Scratch& scratch,
                               std::uint64_t shadeOf) {
    const QRectF clip = QRectF(clipRect()).adjusted(-2, -2, 2, 2);
    // One logical pixel, in whole device pixels.
    const int width = ChartStyle::linePixels(painter->device()->devicePixelRatioF());
    // Every vertex is the end of one segment and the start of the next: its pixel is worked out
    // once, and the line is gathered in storage kept from frame to frame.
    const std::size_t n = points.size();
    std::vector<QPointF>& pixels = scratch.pixels;
    pixels.resize(n);
    mapping.pixels(
        n, [&points](std::size_t t) { return points[t].x; },
        [&points](std::size_t t) { return points[t].y; }, pixels.data());
    std::vector<QPointF>& line = scratch.line;
    line.clear();
    TColor lineColour = 0;
    auto flush = [&] {
        if (line.size() >= 2) {
            const QColor colour = ChartStyle::runShade(ChartStyle::toQColor(lineColour), shadeOf);
            QPen pen(faded ? ChartStyle::faded(colour, fadeTo_) : colour, width);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawPolyline(line.data(), static_cast<int>(line.size()));
        }
        line.clear();
    };
    bool fromFinite = n > 0 && finite(pixels[0]);
    for (std::size_t t = 1; t < n; ++t) {
        const QPointF& to = pixels[t];
        const bool toFinite = finite(to);
        const auto drawn =
            fromFinite && toFinite ? clipSegment(clip, pixels[t - 1], to) : std::nullopt;
        fromFinite = toFinite;
        if (!drawn) {
            flush();
            continue;
        }
        const auto& [a, b] = *drawn;
        if (scratch.marks)
            scratch.marks->mark(a, b);
        const TColor c = points[t].colour;
        if (!line.empty() && (c != lineColour || !same(line.back(), a)))
            flush();
        if (line.empty()) {
            line.push_back(a);
            lineColour = c;
        }
        line.push_back(b);
        if (!same(b, to))
            flush();
    }
    flush();
}

void SeriesPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

double SeriesPlottable::selectTest(const QPointF& pos, bool onlySelectable,
                                   QVariant* details) const {
    Q_UNUSED(details)
    if (onlySelectable && mSelectable == QCP::stNone)
        return -1;
    if (data_.empty() || !mKeyAxis || !mValueAxis)
        return -1;
    const auto near =
        nearest_point::near(data_.list(), mapping(), pos, mParentPlot->selectionTolerance());
    return near ? near->distance : -1;
}

QCPRange SeriesPlottable::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    foundRange = false;
    const std::size_t n = data_.size();
    if (n == 0)
        return QCPRange();
    std::size_t first = 0;
    std::size_t last = n;
    if (inSignDomain == QCP::sdPositive)
        first = data_.upperBound(0);
    else if (inSignDomain == QCP::sdNegative)
        last = data_.lowerBound(0);
    while (first < last && !std::isfinite(data_.x(first)))
        ++first;
    while (last > first && !std::isfinite(data_.x(last - 1)))
        --last;
    if (first >= last)
        return QCPRange();
    foundRange = true;
    return QCPRange(data_.x(first), data_.x(last - 1));
}

QCPRange SeriesPlottable::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                        const QCPRange& inKeyRange) const {
    foundRange = false;
    const bool wholeKeyRange = inKeyRange == QCPRange();
    if (wholeKeyRange && inSignDomain != QCP::sdNegative) {
        // Kept up to date as points arrive, so fitting the axes never walks the points.
        const auto range =
            inSignDomain == QCP::sdPositive ? data_.positiveYRange() : data_.yRange();
        foundRange = range.has_value();
        return range ? QCPRange(range->lower, range->upper) : QCPRange();
    }
    const std::size_t first = wholeKeyRange ? 0 : data_.lowerBound(inKeyRange.lower);
    const std::size_t last = wholeKeyRange ? data_.size() : data_.upperBound(inKeyRange.upper);
    double lower = 0;
    double upper = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double v = data_.y(i);
        if (!std::isfinite(v) || (inSignDomain == QCP::sdPositive && v <= 0) ||
            (inSignDomain == QCP::sdNegative && v >= 0))
            continue;
        if (!foundRange || v < lower)
            lower = v;
        if (!foundRange || v > upper)
            upper = v;
        foundRange = true;
    }
    return foundRange ? QCPRange(lower, upper) : QCPRange();
}

} // namespace chart
