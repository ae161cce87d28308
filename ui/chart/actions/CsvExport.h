// A chart's points as CSV, every point of every series in series order and list order, step and
// load written as the batch tool writes them: "series,step,load" for a chart alone, and
// "run,phase,step,load" for a chart whose window keeps its runs, with the run that added each
// point (empty where none did) and the batch tool's name of the phase.
#pragma once

#include "ShownRuns.h"

class QIODevice;
class TChart;

namespace chart {

// False when the device refused a write; what was written before stays written.
bool writeCsv(const TChart& chart, QIODevice& out, const ShownRuns* runs = nullptr);

} // namespace chart
