// One row of a chart's legend as it is shown: the text and the colour it is drawn in, or the row
// that says how many more did not fit, which is drawn in the legend's own text colour.
#pragma once

#include "TColor.h"

#include <QString>

namespace chart {

struct LegendRow {
    QString text;
    TColor colour = 0;
    // The last row of a legend cut short: its text counts the rows left out; it has no line.
    bool rest = false;

    friend bool operator==(const LegendRow&, const LegendRow&) = default;
};

} // namespace chart
