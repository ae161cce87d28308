#include "SeriesData.h"

#include "SeriesFullError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace chart {

namespace {

std::size_t pageBytes(std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

std::size_t columnBytes(std::size_t n) {
    return 2 * pageBytes(n * sizeof(double)) + pageBytes(n * sizeof(TColor));
}

void checkX(double x) {
    if (std::isnan(x))
        throw std::invalid_argument("A chart point needs a number as its x value");
}

} // namespace

void SeriesData::Columns::reserve(std::size_t n) {
    x.reserve(n);
    y.reserve(n);
    colour.reserve(n);
}

SeriesData::SeriesData(std::size_t maxPoints)
    : maxPoints_(maxPoints), yLower_(std::numeric_limits<double>::infinity()),
      yUpper_(-std::numeric_limits<double>::infinity()) {}

std::size_t SeriesData::add(double x, double y, std::string_view label, TColor colour) {
    checkX(x);
    if (size() >= maxPoints_)
        throw SeriesFullError(maxPoints_);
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
    // One pass for the checks and the y range, written so that it needs no branches.
    bool nan = false;
    bool ascending = true;
    double lower = yLower_;
    double upper = yUpper_;
    double previous = stored.empty() ? 0 : stored.front().x;
    for (const model::RunPoint& p : stored) {
        nan |= std::isnan(p.x);
        ascending &= !(p.x < previous);
        previous = p.x;
        const bool finite = std::abs(p.y) <= std::numeric_limits<double>::max();
        lower = finite && p.y < lower ? p.y : lower;
        upper = finite && p.y > upper ? p.y : upper;
    }
    if (nan)
        checkX(std::numeric_limits<double>::quiet_NaN());
    if (!stored.empty()) {
        if (ascending) {
            addSorted(stored, colour);
        } else {
            // Adding one by one places equal x values in the order they came, which is exactly
            // what a stable sort does; the sorted block then merges like a run's block.
            std::vector<model::RunPoint> sorted(stored.begin(), stored.end());
            std::stable_sort(
                sorted.begin(), sorted.end(),
                [](const model::RunPoint& a, const model::RunPoint& b) { return a.x < b.x; });
            addSorted(sorted, colour);
        }
        yLower_ = lower;
        yUpper_ = upper;
        ++revision_;
    }
    if (fit < points.size())
        throw SeriesFullError(maxPoints_);
}

void SeriesData::clear() noexcept {
    list_ = Columns{};
    settled_ = 0;
    run_ = Columns{};
    pending_ = 0;
    labels_.clear();
    labels_.shrink_to_fit();
    summary_.clear();
    ++rewriteRevision_;
    yLower_ = std::numeric_limits<double>::infinity();
    yUpper_ = -std::numeric_limits<double>::infinity();
    ++revision_;
}

void SeriesData::addSorted(std::span<const model::RunPoint> points, TColor colour) {
    const double first = points.front().x;
    if (pending_ > 0 && first < run_.x[pending_ - 1])
        settle();
    if (pending_ == 0 && (settled_ == 0 || first >= list_.x[settled_ - 1])) {
        const std::size_t from = settled_;
        append(list_, settled_, points, colour);
        summary_.update(list_.y.data(), list_.colour.data(), settled_, from);
    } else {
        append(run_, pending_, points, colour);
    }
}

void SeriesData::append(Columns& to, std::size_t& size, std::span<const model::RunPoint> points,
                        TColor colour) {
    to.reserve(size + points.size());
    double* x = to.x.data() + size;
    double* y = to.y.data() + size;
    TColor* c = to.colour.data() + size;
    for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        c[i] = colour;
    }
    size += points.size();
}

std::size_t SeriesData::insertLabelled(double x, double y, std::string_view label, TColor colour) {
    settle();
    const std::size_t position = upperBound(x);
    list_.reserve(settled_ + 1);
    const std::size_t after = settled_ - position;
    std::memmove(list_.x.data() + position + 1, list_.x.data() + position, after * sizeof(double));
    std::memmove(list_.y.data() + position + 1, list_.y.data() + position, after * sizeof(double));
    std::memmove(list_.colour.data() + position + 1, list_.colour.data() + position,
                 after * sizeof(TColor));
    list_.x[position] = x;
    list_.y[position] = y;
    list_.colour[position] = colour;
    ++settled_;
    summary_.update(list_.y.data(), list_.colour.data(), settled_, position);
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
}

void SeriesData::settle() const {
    if (pending_ == 0)
        return;
    const std::size_t n = settled_;
    const std::size_t m = pending_;
    list_.reserve(n + m);
    double* x = list_.x.data();
    double* y = list_.y.data();
    TColor* c = list_.colour.data();
    const double* rx = run_.x.data();
    const double* ry = run_.y.data();
    const TColor* rc = run_.colour.data();

    // Merge from the back into the grown list, so that no point is copied twice and the points
    // before the run's first x do not move at all. On equal x the list's point stays in front.
    std::size_t i = n;
    std::size_t j = m;
    std::size_t k = n + m;
    std::size_t label = labels_.size();
    while (j > 0) {
        --k;
        if (i > 0 && x[i - 1] > rx[j - 1]) {
            --i;
            x[k] = x[i];
            y[k] = y[i];
            c[k] = c[i];
            if (label > 0 && labels_[label - 1].first == i)
                labels_[--label].first = k;
        } else {
            --j;
            x[k] = rx[j];
            y[k] = ry[j];
            c[k] = rc[j];
        }
    }
    settled_ = n + m;
    pending_ = 0;
    run_ = Columns{};
    // The points before position i did not move.
    summary_.update(y, c, settled_, i);
    ++rewriteRevision_;
}

std::string_view SeriesData::label(std::size_t i) const {
    settle();
    auto it = std::lower_bound(labels_.begin(), labels_.end(), i,
                               [](const auto& entry, std::size_t p) { return entry.first < p; });
    return it != labels_.end() && it->first == i ? std::string_view(it->second)
                                                 : std::string_view();
}

const double* SeriesData::xs() const {
    settle();
    return list_.x.data();
}

const double* SeriesData::ys() const {
    settle();
    return list_.y.data();
}

const TColor* SeriesData::colours() const {
    settle();
    return list_.colour.data();
}

const SeriesSummary& SeriesData::summary() const {
    settle();
    return summary_;
}

std::size_t SeriesData::lowerBound(double x) const {
    const double* begin = xs();
    return static_cast<std::size_t>(std::lower_bound(begin, begin + settled_, x) - begin);
}

std::size_t SeriesData::upperBound(double x) const {
    const double* begin = xs();
    return static_cast<std::size_t>(std::upper_bound(begin, begin + settled_, x) - begin);
}

bool SeriesData::yRange(double& lower, double& upper) const {
    if (yLower_ > yUpper_)
        return false;
    lower = yLower_;
    upper = yUpper_;
    return true;
}

std::size_t SeriesData::memoryBytes() const {
    std::size_t bytes = columnBytes(settled_) + columnBytes(pending_) + summary_.memoryBytes();
    for (const auto& [position, text] : labels_)
        bytes += sizeof(position) + sizeof(text) + text.capacity();
    return bytes;
}

} // namespace chart
