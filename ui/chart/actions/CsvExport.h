// A chart's points as CSV, every point of every series in series order and list order, step and
// load written as the batch tool writes them: "series,step,load" for a chart alone, and
// "run,phase,step,load" for a chart whose window keeps its runs, with the run that added each
// point (empty where none did) and the batch tool's name of the phase.
#pragma once

#include "CsvSnapshot.h"
#include "ShownRuns.h"

#include <atomic>
#include <cstddef>

class QIODevice;
class TChart;

namespace chart {

// How far a writing on another thread has got, and a request to stop it.
struct CsvProgress {
    std::atomic<std::size_t> rows{0};
    std::atomic<bool> stop{false};
};

// Copies the chart's points (merging a waiting run first) and reserves the block for the rows.
// On the chart's thread. Throws std::bad_alloc, with nothing taken, when memory is short.
CsvSnapshot snapshotCsv(const TChart& chart, const ShownRuns* runs = nullptr);

// Writes the snapshot's rows in blocks of about 1 MiB, on any thread. False when the device
// refused a write or `progress` asked to stop; what was written before stays written.
bool writeCsv(CsvSnapshot& snapshot, QIODevice& out, CsvProgress* progress = nullptr);

// Both of the above on the chart's thread.
bool writeCsv(const TChart& chart, QIODevice& out, const ShownRuns* runs = nullptr);

} // namespace chart
