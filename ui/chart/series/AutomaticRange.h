// The range an axis shows of its values when it follows them: all of them, edge to edge; around a
// single value (one point, or a flat series) a margin in proportion to it, whatever its magnitude;
// and with no values at all the range of an empty chart.
#pragma once

#include "AxisScale.h"
#include "ValueRange.h"

#include <optional>

namespace chart {

ValueRange automaticRange(std::optional<ValueRange> values, AxisKind kind);

} // namespace chart
