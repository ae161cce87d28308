/*
 * Counts points on their way into an inner series and stops the flow with an exception once the
 * limit is used up.
 */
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
    pass(points.size(), [&](std::size_t n) { inner_.addPoints(points.first(n), colour); });
}

void LimitedSeries::addWritten(std::size_t count, TColor colour) {
    pass(count, [&](std::size_t n) { inner_.addWritten(n, colour); });
}

template <class Give> void LimitedSeries::pass(std::size_t count, const Give& give) {
    // Comparing against the space left avoids the overflow that count_ + count could have. With
    // limit 10 and 8 counted, a block of 5 passes 2 and then throws.
    const bool fits = count <= limit_ - count_;
    const std::size_t passed = fits ? count : static_cast<std::size_t>(limit_ - count_);
    if (passed > 0) {
        try {
            give(passed);
        } catch (const PointBudgetError& e) {
            // The inner series kept part of the block before throwing, and count() must include
            // that part.
            count_ += e.stored();
            throw;
        }
        count_ += passed;
    }
    if (!fits) {
        reached_ = true;
        throw LimitReached();
    }
}

} // namespace model
