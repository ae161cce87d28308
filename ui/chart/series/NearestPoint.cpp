#include "NearestPoint.h"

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

// Point i and the segment that ends at it, exactly as a scan from `begin` weighs them.
void weigh(const SeriesData& data, const PixelOf& pixel, QPointF pos, std::size_t begin,
           std::size_t i, Best& best) {
    const QPointF p = pixel(data.x(i), data.y(i));
    if (!finite(p))
        return;
    const QPointF d = p - pos;
    const double r = std::hypot(d.x(), d.y());
    if (r < best.toPoint || (r == best.toPoint && i < best.nearest)) {
        best.toPoint = r;
        best.nearest = i;
    }
    QPointF previous;
    const bool joined = i > begin && finite(previous = pixel(data.x(i - 1), data.y(i - 1)));
    best.toLine = std::min(best.toLine, joined ? segmentDistance(pos, previous, p) : r);
}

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

std::optional<NearPoint> byScan(const SeriesData& data, const PixelOf& pixel, QPointF pos,
                                std::size_t begin, std::size_t end, double tolerance) {
    Best best;
    best.nearest = begin;
    for (std::size_t i = begin; i < end; ++i) {
        const QPointF p = pixel(data.x(i), data.y(i));
        if (!finite(p))
            continue;
        const QPointF d = p - pos;
        const double r = std::hypot(d.x(), d.y());
        if (r < best.toPoint) {
            best.toPoint = r;
            best.nearest = i;
        }
        QPointF previous;
        const bool joined = i > begin && finite(previous = pixel(data.x(i - 1), data.y(i - 1)));
        best.toLine = std::min(best.toLine, joined ? segmentDistance(pos, previous, p) : r);
    }
    return answer(best, tolerance);
}

std::optional<NearPoint> bySummary(const SeriesData& data, const PixelOf& pixel, QPointF pos,
                                   std::size_t begin, std::size_t end, double tolerance) {
    const SeriesSummary& summary = data.summary();
    end = std::min(end, data.size());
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
    auto push = [&](int level, std::size_t from, std::size_t to) {
        double low = 0;
        double high = 0;
        summary.yBounds(static_cast<std::size_t>(level), from, low, high);
        const QPointF a = pixel(data.x(from), low);
        const QPointF b = pixel(data.x(to - 1), high);
        double left = std::min(a.x(), b.x());
        double right = std::max(a.x(), b.x());
        double top = std::min(a.y(), b.y());
        double bottom = std::max(a.y(), b.y());
        if (low > high) // nothing drawable in it
            return;
        if (from > begin) {
            const QPointF p = pixel(data.x(from - 1), data.y(from - 1));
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
                weigh(data, pixel, pos, begin, p, best);
                ++p;
                continue;
            }
            const std::size_t next =
                std::min(p + SeriesSummary::span(static_cast<std::size_t>(level)), data.size());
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
                weigh(data, pixel, pos, begin, i, best);
        } else {
            const std::size_t step = SeriesSummary::span(static_cast<std::size_t>(block.level) - 1);
            for (std::size_t p = block.from; p < block.to; p += step)
                push(block.level - 1, p, std::min(p + step, block.to));
        }
    }
    return answer(best, tolerance);
}

} // namespace chart::nearest_point
