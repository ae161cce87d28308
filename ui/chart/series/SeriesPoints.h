// The points a search or a reduction reads: arrays of x (ascending), y and colour of one length,
// and the summary of exactly those points where there is one. A series' ordered list is one such
// stretch; any other ordered stretch of points (one run's own, say) can be another.
#pragma once

#include "TColor.h"

#include <cstddef>
#include <span>

namespace chart {

class SeriesSummary;

struct SeriesPoints {
    std::span<const double> x;
    std::span<const double> y;
    std::span<const TColor> colour;
    const SeriesSummary* summary = nullptr;

    std::size_t size() const { return x.size(); }
    bool empty() const { return x.empty(); }
};

} // namespace chart
