#include "AutomaticRange.h"

#include <cmath>
#include <limits>

namespace chart {

namespace {

// A tenth of the value on either side, on a logarithmic axis a tenth of a decade.
constexpr double kMargin = 0.1;
constexpr double kLargest = std::numeric_limits<double>::max();

} // namespace

ValueRange automaticRange(std::optional<ValueRange> values, AxisKind kind) {
    const bool logarithmic = kind == AxisKind::Logarithmic;
    if (!values)
        return logarithmic ? ValueRange{1, 10} : ValueRange{0, 5};
    if (values->lower < values->upper)
        return *values;
    const double v = values->lower;
    if (logarithmic) {
        const double factor = std::pow(10.0, kMargin);
        return {std::max(v / factor, std::numeric_limits<double>::denorm_min()),
                std::min(v * factor, kLargest)};
    }
    if (v == 0)
        return {-1, 1};
    // Apart by a few representable values at least, which a value among the smallest needs.
    const double margin =
        std::max(std::abs(v) * kMargin, 4 * std::numeric_limits<double>::denorm_min());
    return {std::max(v - margin, -kLargest), std::min(v + margin, kLargest)};
}

} // namespace chart
