// A closed range of values, lower end first: what a series spans along an axis.
#pragma once

#include <algorithm>
#include <optional>

namespace chart {

struct ValueRange {
    double lower;
    double upper;

    bool operator==(const ValueRange&) const = default;
};

// The smallest range holding both, where there are any.
inline std::optional<ValueRange> united(std::optional<ValueRange> a, std::optional<ValueRange> b) {
    if (!a || !b)
        return a ? a : b;
    return ValueRange{std::min(a->lower, b->lower), std::max(a->upper, b->upper)};
}

} // namespace chart
