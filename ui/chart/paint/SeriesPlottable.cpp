#include "SeriesPlottable.h"

#include "AxisPixels.h"
#include "ChartStyle.h"
#include "ColumnReduction.h"
#include "NearestPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Liang-Barsky: cuts a segment to the rectangle. Far-off points must not reach the paint engine,
// whose fixed-point coordinates would overflow when the view is zoomed in deeply.
bool clipSegment(const QRectF& r, QPointF& a, QPointF& b) {
    // Most segments lie inside, where the cut below would leave them as they are.
    const auto inside = [&r](const QPointF& p) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    if (inside(a) && inside(b))
        return true;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    if (t1 < 1)
        b = start + QPointF(dx * t1, dy * t1);
    if (t0 > 0)
        a = start + QPointF(dx * t0, dy * t0);
    return true;
}

} // namespace

SeriesPlottable::SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesData& data)
    : QCPAbstractPlottable(keyAxis, valueAxis), data_(data) {
    // One-pixel lines without smoothing: crisp, and far quicker on dense curves.
    setAntialiased(false);
    setSelectable(QCP::stNone);
    setBrush(Qt::NoBrush);
}

const std::vector<SeriesPlottable::Vertex>& SeriesPlottable::vertices(int columns) {
    const QCPRange range = mKeyAxis->range();
    const SeriesSummary& summary = data_.summary();
    const bool sameView = cache_.valid && cache_.keyLower == range.lower &&
                          cache_.keyUpper == range.upper && cache_.columns == columns;
    if (sameView && cache_.revision == data_.revision())
        return cache_.vertices;
    if (sameView && cache_.rewriteRevision == data_.rewriteRevision() &&
        data_.size() > cache_.size) {
        // Only appended: the columns before the first new point keep their picks.
        ColumnReduction::reduceFrom(data_.xs(), data_.ys(), data_.colours(), data_.size(), summary,
                                    range.lower, range.upper, columns, cache_.size, cache_.picked,
                                    cache_.columnStarts);
    } else {
        ColumnReduction::reduce(data_.xs(), data_.ys(), data_.colours(), data_.size(), summary,
                                range.lower, range.upper, columns, cache_.picked,
                                &cache_.columnStarts);
    }
    cache_.valid = true;
    cache_.revision = data_.revision();
    cache_.rewriteRevision = data_.rewriteRevision();
    cache_.size = data_.size();
    cache_.keyLower = range.lower;
    cache_.keyUpper = range.upper;
    cache_.columns = columns;
    // The few points drawn, copied out of the long arrays so that drawing reads them in order.
    cache_.vertices.resize(cache_.picked.size());
    const double* x = data_.xs();
    const double* y = data_.ys();
    const TColor* colour = data_.colours();
    // The picks lie far apart in long arrays; asking for later ones early overlaps the waits.
    constexpr std::size_t kAhead = 16;
    const std::size_t count = cache_.picked.size();
    for (std::size_t t = 0; t < count; ++t) {
        if (t + kAhead < count) {
            const std::size_t later = cache_.picked[t + kAhead];
            __builtin_prefetch(x + later);
            __builtin_prefetch(y + later);
            __builtin_prefetch(colour + later);
        }
        const std::size_t i = cache_.picked[t];
        cache_.vertices[t] = {x[i], y[i], colour[i]};
    }
    return cache_.vertices;
}

void SeriesPlottable::draw(QCPPainter* painter) {
    if (data_.empty() || !mKeyAxis || !mValueAxis)
        return;
    const QRect area = mKeyAxis->axisRect()->rect();
    const int columns =
        std::max(1, mKeyAxis->orientation() == Qt::Horizontal ? area.width() : area.height());
    const std::vector<Vertex>& points = vertices(columns);
    const QRectF clip = QRectF(clipRect()).adjusted(-2, -2, 2, 2);

    applyDefaultAntialiasingHint(painter);
    painter->setBrush(Qt::NoBrush);
    // One logical pixel, in whole device pixels.
    const int width = ChartStyle::linePixels(painter->device()->devicePixelRatioF());
    // Every vertex is the end of one segment and the start of the next: its pixel is worked out
    // once, and the line is gathered in storage kept from frame to frame.
    const std::size_t n = points.size();
    pixels_.resize(n);
    const auto keyPixels = AxisPixels::of(*mKeyAxis);
    const auto valuePixels = AxisPixels::of(*mValueAxis);
    if (keyPixels && valuePixels) {
        const bool keyAcross = mKeyAxis->orientation() == Qt::Horizontal;
        for (std::size_t t = 0; t < n; ++t) {
            const double key = keyPixels->at(points[t].x);
            const double value = valuePixels->at(points[t].y);
            pixels_[t] = keyAcross ? QPointF(key, value) : QPointF(value, key);
        }
    } else {
        for (std::size_t t = 0; t < n; ++t)
            pixels_[t] = coordsToPixels(points[t].x, points[t].y);
    }
    std::vector<QPointF>& line = line_;
    line.clear();
    TColor lineColour = 0;
    auto flush = [&] {
        if (line.size() >= 2) {
            QPen pen(ChartStyle::toQColor(lineColour), width);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawPolyline(line.data(), static_cast<int>(line.size()));
        }
        line.clear();
    };
    bool fromFinite = n > 0 && finite(pixels_[0]);
    for (std::size_t t = 1; t < n; ++t) {
        const QPointF& to = pixels_[t];
        const bool toFinite = finite(to);
        QPointF a = pixels_[t - 1];
        QPointF b = to;
        const bool drawn = fromFinite && toFinite && clipSegment(clip, a, b);
        fromFinite = toFinite;
        if (!drawn) {
            flush();
            continue;
        }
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

std::optional<std::size_t> SeriesPlottable::pointNear(const QPointF& pos, double tolerance,
                                                      double* distance) const {
    const std::size_t n = data_.size();
    if (n == 0 || !mKeyAxis || !mValueAxis)
        return std::nullopt;
    const double along = mKeyAxis->orientation() == Qt::Horizontal ? pos.x() : pos.y();
    const double k0 = mKeyAxis->pixelToCoord(along - tolerance);
    const double k1 = mKeyAxis->pixelToCoord(along + tolerance);
    const std::size_t lo = data_.lowerBound(std::min(k0, k1));
    const std::size_t hi = data_.upperBound(std::max(k0, k1));
    // The neighbours outside the window matter too: a line to them may cross it.
    const std::size_t begin = lo > 0 ? lo - 1 : 0;
    const std::size_t end = std::min(n, hi + 1);
    const PixelOf pixel = [this](double x, double y) { return coordsToPixels(x, y); };
    // The summary's boxes bound the points' pixels only where pixels follow the values' order.
    const bool linear =
        mKeyAxis->scaleType() == QCPAxis::stLinear && mValueAxis->scaleType() == QCPAxis::stLinear;
    const auto found = linear ? nearest_point::bySummary(data_, pixel, pos, begin, end, tolerance)
                              : nearest_point::byScan(data_, pixel, pos, begin, end, tolerance);
    if (!found)
        return std::nullopt;
    if (distance != nullptr)
        *distance = found->distance;
    return found->index;
}

double SeriesPlottable::selectTest(const QPointF& pos, bool onlySelectable,
                                   QVariant* details) const {
    Q_UNUSED(details)
    if (onlySelectable && mSelectable == QCP::stNone)
        return -1;
    double distance = -1;
    if (!pointNear(pos, mParentPlot->selectionTolerance(), &distance))
        return -1;
    return distance;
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
    double lower = 0;
    double upper = 0;
    if (wholeKeyRange && inSignDomain == QCP::sdBoth) {
        // Kept up to date as points arrive, so fitting the axes never walks the points.
        foundRange = data_.yRange(lower, upper);
        return foundRange ? QCPRange(lower, upper) : QCPRange();
    }
    const std::size_t first = wholeKeyRange ? 0 : data_.lowerBound(inKeyRange.lower);
    const std::size_t last = wholeKeyRange ? data_.size() : data_.upperBound(inKeyRange.upper);
    const double* y = data_.ys();
    for (std::size_t i = first; i < last; ++i) {
        const double v = y[i];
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
