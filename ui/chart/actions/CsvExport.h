// A chart's points as CSV: the header "series,step,load", then every point of every series in
// series order and list order, step and load written as the batch tool writes them.
#pragma once

class QIODevice;
class TChart;

namespace chart {

// False when the device refused a write; what was written before stays written.
bool writeCsv(const TChart& chart, QIODevice& out);

} // namespace chart
