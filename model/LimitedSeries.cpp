#include "LimitedSeries.h"

#include "PointBudgetError.h"

namespace model {

std::size_t LimitedSeries::addPoint(double x, double y, std::string_view label, TColor colour) {
    if (count_ >= limit_) {
        reached_ = true;
        throw LimitReached();
    }
    const std::size_t position = inner_.addPoint(x, y, label, colour);
    ++count_;
    return position;
}

void LimitedSeries::addPoints(std::span<const RunPoint> points, TColor colour) {
    const bool fits = points.size() <= limit_ - count_;
    const std::span<const RunPoint> passed =
        fits ? points : points.first(static_cast<std::size_t>(limit_ - count_));
    if (!passed.empty()) {
        try {
            inner_.addPoints(passed, colour);
        } catch (const PointBudgetError& e) {
            count_ += e.stored();
            throw;
        }
        count_ += passed.size();
    }
    if (!fits) {
        reached_ = true;
        throw LimitReached();
    }
}

} // namespace model
