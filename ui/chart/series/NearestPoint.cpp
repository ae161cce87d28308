#include "NearestPoint.h"

#include "SeriesSummary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace chart::nearest_point {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// What the points looked at so far give.
struct Best {
    double toPoint = kInf;
    std::size_t nearest = 0;
    double toLine = kInf;
};

struct Search {
    const SeriesPoints& points;
    const AxisMapping& mapping;
    QPointF pos;
    std::size_t begin;

    AxisMapping::ReadOut at(std::size_t i) const {
        return mapping.readOut(points.x[i], points.y[i]);
    }

    // The best after point i and the segment that ends at it, when drawn, exactly as a scan from
    // `begin` weighs them; a point on a tie with the best so far counts when it comes first.
    Best weigh(std::size_t i, Best best) const {
        const AxisMapping::ReadOut p = at(i);
        if (!finite(p.pixel))
            return best;
        const QPointF d = p.pixel - pos;
        const double r = std::hypot(d.x(), d.y());
        if (r < best.toPoint || (r == best.toPoint && i < best.nearest)) {
            best.toPoint = r;
            best.nearest = i;
        }
        AxisMapping::ReadOut previous{};
        const bool joined = p.drawn && i > begin && (previous = at(i - 1)).drawn;
        best.toLine =
            std::min(best.toLine, joined ? segmentDistance(pos, previous.pixel, p.pixel) : r);
        return best;
    }
};

std::optional<NearPoint> answer(const Best& best, double tolerance) {
    if (!(best.toLine <= tolerance))
        return std::nullopt;
    return NearPoint{best.nearest, best.toLine};
}

// Rounding in the distances must never pass over a block that holds the answer.
double withSlack(double d) {
    return d + 1e-9 * (1 + d);
}

// The points of a block, mapped together; the blocks are those of one summary level.
constexpr std::size_t kBlockLevel = 1;
constexpr std::size_t kBlock = SeriesSummary::span(kBlockLevel);

// Where the read-out finds n points (as AxisMapping::readOut gives them).
void readOutPixels(const AxisMapping& mapping, const double* x, const double* y, std::size_t n,
                   QPointF* out) {
    mapping.pixels(
        n, [x](std::size_t i) { return x[i]; }, [y](std::size_t i) { return y[i]; }, out);
    for (std::size_t i = 0; i < n; ++i)
        if (!finite(out[i]))
            out[i] = mapping.readOut(x[i], y[i]).pixel;
}

// The distance from pos to the box of a and b, squared.
inline double toBox(const QPointF& pos, const QPointF& a, const QPointF& b) {
    const double dx =
        std::max(std::max(std::min(a.x(), b.x()) - pos.x(), 0.0), pos.x() - std::max(a.x(), b.x()));
    const double dy =
        std::max(std::max(std::min(a.y(), b.y()) - pos.y(), 0.0), pos.y() - std::max(a.y(), b.y()));
    return dx * dx + dy * dy;
}

// How far a distance worked out among coordinates up to `extent` may fall short of the exact
// one: a few roundings of it.
double roundingAt(double extent) {
    return 1e-14 * extent;
}

// The search of outward(): the points weighed exactly as byScan weighs them, but only those that
// bounds from their pixels (or their summary block's box) leave in the running.
class Outward {
public:
    Outward(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos, std::size_t begin,
            std::size_t end)
        : points_(points), mapping_(mapping), pos_(pos), begin_(begin),
          end_(end), search_{points, mapping, pos, begin} {
        best_.nearest = begin;
        const double* x = points.x.data();
        const AxisMapping::Axis& key = mapping.key();
        along_ = mapping.keyAcross() ? pos.x() : pos.y();
        direction_ = key.pixel(x[end - 1]) < key.pixel(x[begin]) ? -1 : 1;
        blocks_ = points.summary != nullptr && points.summary->levels() > kBlockLevel;
        base_ = points.summary != nullptr ? points.summary->frontRoom() : 0;
    }

    std::optional<NearPoint> find(double tolerance) {
        // First within the tolerance: a line farther than it is no answer. Only where the line
        // passes within it but every point lies beyond does the nearest point take a wider
        // search (which weighs some points again, to the same effect).
        if (!mayComeWithin(tolerance))
            return std::nullopt;
        const double* x = points_.x.data();
        const auto centre =
            std::lower_bound(x + begin_, x + end_, mapping_.key().value(along_)) - x;
        centre_ = std::clamp(static_cast<std::size_t>(centre), begin_, end_ - 1);
        sweep(tolerance);
        if (!(best_.toLine <= tolerance))
            return std::nullopt;
        if (best_.toPoint > tolerance)
            sweep(kInf);
        return answer(best_, tolerance);
    }

private:
    // The distances a point and a segment must come within to count, at most `cap`.
    struct Limits {
        double point;
        double line;
    };
    Limits limits(double cap) const {
        return {withSlack(std::min(best_.toPoint, cap)), withSlack(std::min(best_.toLine, cap))};
    }

    // The summary's blocks are laid out from an origin `base_` positions before the list's first
    // point (a list merged into at its front starts inside a block): the first position of the
    // block of `span` positions that holds p, the list's first where that block begins before
    // it, and the position after the block.
    std::size_t blockStart(std::size_t p, std::size_t span) const {
        const std::size_t q = (p + base_) / span * span;
        return q > base_ ? q - base_ : 0;
    }
    std::size_t blockEnd(std::size_t p, std::size_t span) const {
        return std::min((p + base_) / span * span + span - base_, points_.size());
    }
    bool startsBlock(std::size_t p, std::size_t span) const { return blockStart(p, span) == p; }

    // How far past the position along the key axis point i lies, in pixels: growing with i
    // whichever way the axis runs.
    double past(std::size_t i) const {
        return direction_ * (mapping_.key().pixel(points_.x[i]) - along_);
    }

    // Whether any of the largest summary blocks that cover the points (those in the middle
    // first, where the position's key most likely is) holds a point or a segment within `cap`:
    // a position far from the line is told so from a few dozen boxes.
    bool mayComeWithin(double cap) {
        if (!blocks_)
            return true;
        std::size_t count = 0;
        for (std::size_t p = blockStart(begin_, kBlock); p < end_;) {
            std::size_t level = kBlockLevel;
            while (level + 1 < points_.summary->levels() &&
                   startsBlock(p, SeriesSummary::span(level + 1)) &&
                   blockEnd(p, SeriesSummary::span(level + 1)) <= end_)
                ++level;
            const std::size_t to = blockEnd(p, SeriesSummary::span(level));
            cover_[count++] = {level, p, to};
            p = to;
        }
        const std::size_t middle = begin_ + (end_ - begin_) / 2;
        const auto away = [middle](const Cover& c) {
            return c.from > middle ? c.from - middle : c.to <= middle ? middle - c.to + 1 : 0;
        };
        std::sort(cover_.begin(), cover_.begin() + count,
                  [&](const Cover& a, const Cover& b) { return away(a) < away(b); });
        for (std::size_t c = 0; c < count; ++c)
            if (!tooFar(cover_[c].level, cover_[c].from, cover_[c].to, cap))
                return true;
        return false;
    }

    // The distance beyond which nothing counts any more.
    double reach(double cap) const {
        const Limits limit = limits(cap);
        return std::max(limit.point, limit.line);
    }

    // Out from the position on either side, until the next point on a side lies too far along
    // the key axis to be nearer, or to end a nearer segment.
    void sweep(double cap) {
        const std::size_t middle = blockStart(centre_, kBlock);
        std::size_t left = std::max(begin_, middle);
        std::size_t right = std::min(end_, blockEnd(middle, kBlock));
        if (!(blocks_ && tooFar(kBlockLevel, middle, blockEnd(middle, kBlock), cap)))
            scan(left, right, cap);
        while (right < end_ || left > begin_) {
            if (right < end_)
                right = past(right - 1) > reach(cap) ? end_ : stepRight(right, cap);
            if (left > begin_)
                left = past(left - 1) < -reach(cap) ? begin_ : stepLeft(left, cap);
        }
    }

    // From `right` (where a block starts) past the largest summary block there whose box lies
    // too far, or else through the block of points there; the position after. A block of points
    // may reach past the end: its box still bounds the points before.
    std::size_t stepRight(std::size_t right, double cap) {
        const std::size_t to = std::min(end_, blockEnd(right, kBlock));
        if (blocks_ && startsBlock(right, kBlock))
            for (std::size_t level = points_.summary->levels() - 1; level >= kBlockLevel; --level) {
                const std::size_t span = SeriesSummary::span(level);
                const std::size_t after = blockEnd(right, span);
                if (startsBlock(right, span) && (after <= end_ || level == kBlockLevel) &&
                    tooFar(level, right, after, cap))
                    return std::min(after, end_);
            }
        scan(right, to, cap);
        return to;
    }

    // The same to the left of `left` (where a block ends, or the end of the points); the
    // position before.
    std::size_t stepLeft(std::size_t left, double cap) {
        const std::size_t from = std::max(begin_, blockStart(left - 1, kBlock));
        if (blocks_ && startsBlock(left, kBlock))
            for (std::size_t level = points_.summary->levels() - 1; level >= kBlockLevel; --level) {
                const std::size_t span = SeriesSummary::span(level);
                const std::size_t before = blockStart(left - 1, span);
                if (startsBlock(left, span) && (before >= begin_ || level == kBlockLevel) &&
                    tooFar(level, before, left, cap))
                    return std::max(before, begin_);
            }
        scan(from, left, cap);
        return from;
    }

    bool tooFar(std::size_t level, std::size_t from, std::size_t to, double cap) const {
        const auto bound = blockBound(level, from, to);
        return !bound || *bound > reach(cap);
    }

    // Weighs each point of [from, to) that may come nearer than the best so far, or end a
    // segment that may.
    void scan(std::size_t from, std::size_t to, double cap) {
        // Lower bounds, squared: to the point, and to the box of the segment that ends at it
        // (the point's own distance where no segment does), in the loop that maps the points.
        const std::size_t first = from > begin_ ? from - 1 : from;
        const std::size_t lead = from - first;
        const std::size_t n = to - from;
        const std::size_t m = to - first;
        mapping_.pixels(
            m, [xs = points_.x.data() + first](std::size_t k) { return xs[k]; },
            [ys = points_.y.data() + first](std::size_t k) { return ys[k]; }, pixels_.data());
        // Where no segment ends at the first point (at `begin`), it stands for the one before.
        const QPointF* p = pixels_.data() + lead;
        QPointF a = pixels_[0];
        double extent = std::max(std::abs(pos_.x()), std::abs(pos_.y()));
        // NaN where a pixel is not finite; the loop has no branches.
        double nonFinite = a.x() - a.x() + a.y() - a.y();
        const double px = pos_.x();
        const double py = pos_.y();
        for (std::size_t k = 0; k < n; ++k) {
            const double x = p[k].x();
            const double y = p[k].y();
            const double dx = x - px;
            const double dy = y - py;
            toPoint_[k] = dx * dx + dy * dy;
            const double left = a.x() < x ? a.x() : x;
            const double right = a.x() < x ? x : a.x();
            const double low = a.y() < y ? a.y() : y;
            const double high = a.y() < y ? y : a.y();
            double bx = left - px > px - right ? left - px : px - right;
            double by = low - py > py - high ? low - py : py - high;
            bx = bx > 0 ? bx : 0;
            by = by > 0 ? by : 0;
            toLine_[k] = bx * bx + by * by;
            const double size = std::abs(x) > std::abs(y) ? std::abs(x) : std::abs(y);
            extent = extent > size ? extent : size;
            nonFinite += (x - x) + (y - y);
            a = p[k];
        }
        if (!(nonFinite == 0))
            extent = unplacedBounds(first, from, to);
        const double rounding = roundingAt(extent);
        double point2 = 0;
        double line2 = 0;
        auto tighten = [&] {
            const Limits limit = limits(cap);
            point2 = limit.point * limit.point;
            line2 = (limit.line + rounding) * (limit.line + rounding);
        };
        auto within = [&](std::size_t k) { return toPoint_[k] <= point2 || toLine_[k] <= line2; };
        tighten();
        std::size_t count = 0;
        for (std::size_t k = 0; k < n; ++k) {
            candidates_[count] = static_cast<std::uint16_t>(k);
            count += within(k) ? 1 : 0;
        }
        // The nearest first, so that the limits they set pass over most of the others.
        if (count > 2) {
            const auto nearest = [&](const std::array<double, kBlock>& bounds) {
                return *std::min_element(
                    candidates_.begin(), candidates_.begin() + count,
                    [&](std::uint16_t a, std::uint16_t b) { return bounds[a] < bounds[b]; });
            };
            best_ = search_.weigh(from + nearest(toPoint_), best_);
            best_ = search_.weigh(from + nearest(toLine_), best_);
            tighten();
        }
        for (std::size_t c = 0; c < count; ++c)
            if (within(candidates_[c])) {
                best_ = search_.weigh(from + candidates_[c], best_);
                tighten();
            }
    }

    // The bounds of scan() where some points have no finite pixel, as the read-out finds them:
    // a point it cannot place counts for nothing and joins no segment. Gives the largest finite
    // coordinate.
    double unplacedBounds(std::size_t first, std::size_t from, std::size_t to) {
        readOutPixels(mapping_, points_.x.data() + first, points_.y.data() + first, to - first,
                      pixels_.data());
        const QPointF* p = pixels_.data() + (from - first);
        double extent = std::max(std::abs(pos_.x()), std::abs(pos_.y()));
        for (std::size_t k = 0; k < to - from; ++k) {
            toPoint_[k] = toLine_[k] = kInf;
            if (!finite(p[k]))
                continue;
            extent = std::max(extent, std::max(std::abs(p[k].x()), std::abs(p[k].y())));
            const QPointF d = p[k] - pos_;
            toPoint_[k] = d.x() * d.x() + d.y() * d.y();
            const bool joined = from + k > begin_ && finite(p[k - 1]);
            toLine_[k] = joined ? toBox(pos_, p[k - 1], p[k]) : toPoint_[k];
        }
        return extent;
    }

    // The least distance any point of the summary block of `level` at [from, to), or a segment
    // ending at one of them, can have: to the box around them and the point before; nothing for
    // a block the read-out finds nothing in.
    std::optional<double> blockBound(std::size_t level, std::size_t from, std::size_t to) const {
        const auto bounds = points_.summary->yBounds(level, from);
        if (!bounds)
            return std::nullopt;
        const bool keyAcross = mapping_.keyAcross();
        const double k0 = mapping_.key().pixel(points_.x[from]);
        const double k1 = mapping_.key().pixel(points_.x[to - 1]);
        const auto [v0, v1] = mapping_.value().readOutPixels(bounds->lower, bounds->upper);
        QPointF low(keyAcross ? std::min(k0, k1) : v0, keyAcross ? v0 : std::min(k0, k1));
        QPointF high(keyAcross ? std::max(k0, k1) : v1, keyAcross ? v1 : std::max(k0, k1));
        if (from > begin_) {
            const QPointF p = search_.at(from - 1).pixel;
            if (finite(p)) {
                low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
                high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
            }
        }
        // A box that cannot be placed rules nothing out.
        if (std::isnan(low.x() + low.y() + high.x() + high.y()))
            return 0.0;
        const double extent = std::max({std::abs(pos_.x()), std::abs(pos_.y()), std::abs(low.x()),
                                        std::abs(low.y()), std::abs(high.x()), std::abs(high.y())});
        const double bound = std::sqrt(toBox(pos_, low, high)) - roundingAt(extent);
        return bound >= 0 ? bound : 0.0;
    }

    const SeriesPoints& points_;
    const AxisMapping& mapping_;
    QPointF pos_;
    std::size_t begin_;
    std::size_t end_;
    Search search_;
    Best best_;
    double along_ = 0;
    double direction_ = 1;
    std::size_t centre_ = 0;
    bool blocks_ = false;
    std::size_t base_ = 0;
    // The pixels of a block and the point before it, and the bounds of its points.
    std::array<QPointF, kBlock + 1> pixels_;
    std::array<double, kBlock> toPoint_;
    std::array<double, kBlock> toLine_;
    std::array<std::uint16_t, kBlock> candidates_;
    // The largest blocks from `begin` to `end`: at most 15 of a level on the way up and 15 on
    // the way down, and the levels of a summary are at most 8.
    struct Cover {
        std::size_t level;
        std::size_t from;
        std::size_t to;
    };
    static_assert(SeriesSummary::span(7) >= SeriesSummary::kMaxPositions);
    std::array<Cover, 30 * 8 + 1> cover_;
};

} // namespace

std::optional<NearPoint> near(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos,
                              double tolerance) {
    const std::size_t n = points.size();
    if (n == 0)
        return std::nullopt;
    const double along = mapping.keyAcross() ? pos.x() : pos.y();
    const double k0 = mapping.key().value(along - tolerance);
    const double k1 = mapping.key().value(along + tolerance);
    const double* x = points.x.data();
    const auto lo = static_cast<std::size_t>(std::lower_bound(x, x + n, std::min(k0, k1)) - x);
    const auto hi = static_cast<std::size_t>(std::upper_bound(x, x + n, std::max(k0, k1)) - x);
    // The neighbours outside the window matter too: a line to them may cross it.
    const std::size_t begin = lo > 0 ? lo - 1 : 0;
    const std::size_t end = std::min(n, hi + 1);
    return outward(points, mapping, pos, begin, end, tolerance);
}

std::optional<NearPoint> byScan(const SeriesPoints& points, const AxisMapping& mapping, QPointF pos,
                                std::size_t begin, std::size_t end, double tolerance) {
    const Search search{points, mapping, pos, begin};
    Best best;
    best.nearest = begin;
    for (std::size_t i = begin; i < end; ++i)
        best = search.weigh(i, best);
    return answer(best, tolerance);
}

std::optional<NearPoint> outward(const SeriesPoints& points, const AxisMapping& mapping,
                                 QPointF pos, std::size_t begin, std::size_t end,
                                 double tolerance) {
    end = std::min(end, points.size());
    if (begin >= end)
        return std::nullopt;
    return Outward(points, mapping, pos, begin, end).find(tolerance);
}

} // namespace chart::nearest_point
