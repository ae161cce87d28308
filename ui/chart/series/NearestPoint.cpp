#include "NearestPoint.h"

#include "SeriesSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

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
    return points.summary != nullptr ? bySummary(points, mapping, pos, begin, end, tolerance)
                                     : byScan(points, mapping, pos, begin, end, tolerance);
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

std::optional<NearPoint> bySummary(const SeriesPoints& points, const AxisMapping& mapping,
                                   QPointF pos, std::size_t begin, std::size_t end,
                                   double tolerance) {
    const SeriesSummary& summary = *points.summary;
    const Search search{points, mapping, pos, begin};
    const std::size_t n = points.size();
    end = std::min(end, n);
    Best best;
    best.nearest = begin;

    // A block of positions [from, to) with the least distance any of its points, or segments
    // ending at them, can have: to the box around them and the point before.
    struct Block {
        double bound;
        int level;
        std::size_t from;
        std::size_t to;
        bool operator>(const Block& other) const { return bound > other.bound; }
    };
    std::priority_queue<Block, std::vector<Block>, std::greater<>> queue;
    const bool keyAcross = mapping.keyAcross();
    auto push = [&](int level, std::size_t from, std::size_t to) {
        const auto bounds = summary.yBounds(static_cast<std::size_t>(level), from);
        if (!bounds) // nothing the read-out could find in it
            return;
        const double k0 = mapping.key().pixel(points.x[from]);
        const double k1 = mapping.key().pixel(points.x[to - 1]);
        const auto [v0, v1] = mapping.value().readOutPixels(bounds->lower, bounds->upper);
        double left = keyAcross ? std::min(k0, k1) : v0;
        double right = keyAcross ? std::max(k0, k1) : v1;
        double top = keyAcross ? v0 : std::min(k0, k1);
        double bottom = keyAcross ? v1 : std::max(k0, k1);
        if (from > begin) {
            const QPointF p = search.at(from - 1).pixel;
            if (finite(p)) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
        }
        const double dx = std::max({left - pos.x(), 0.0, pos.x() - right});
        const double dy = std::max({top - pos.y(), 0.0, pos.y() - bottom});
        double bound = std::hypot(dx, dy);
        // A box that cannot be placed rules nothing out.
        if (std::isnan(left + right + top + bottom) || !(bound >= 0))
            bound = 0;
        queue.push({bound, level, from, std::min(to, end)});
    };
    // The stretch as whole blocks where they fit, single points at its ragged ends.
    auto cover = [&](std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to;) {
            const int level = summary.levelAt(p, to);
            if (level < 0) {
                best = search.weigh(p, best);
                ++p;
                continue;
            }
            const std::size_t next =
                std::min(p + SeriesSummary::span(static_cast<std::size_t>(level)), n);
            push(level, p, next);
            p = next;
        }
    };
    cover(begin, end);
    while (!queue.empty()) {
        const Block block = queue.top();
        queue.pop();
        if (block.bound > withSlack(std::max(best.toPoint, best.toLine)))
            break;
        // Nothing left comes within the tolerance, and nothing looked at so far did.
        if (block.bound > withSlack(tolerance) && !(best.toLine <= tolerance))
            return std::nullopt;
        if (block.level == 0) {
            for (std::size_t i = block.from; i < block.to; ++i)
                best = search.weigh(i, best);
        } else {
            const std::size_t step = SeriesSummary::span(static_cast<std::size_t>(block.level) - 1);
            for (std::size_t p = block.from; p < block.to; p += step)
                push(block.level - 1, p, std::min(p + step, block.to));
        }
    }
    return answer(best, tolerance);
}

} // namespace chart::nearest_point
