// One row of a chart's legend as it is shown: the text and the colour it is drawn in.
#pragma once

#include "TColor.h"

#include <QString>

namespace chart {

struct LegendRow {
    QString text;
    TColor colour = 0;

    friend bool operator==(const LegendRow&, const LegendRow&) = default;
};

} // namespace chart
