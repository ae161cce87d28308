// The runs whose points a chart of a run-keeping window shows, for the rows of its export: the
// phase's name as the batch tool writes it, and each run's number and points, in the order made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chart {

struct ShownRun {
    std::uint64_t number = 0;
    std::uint64_t points = 0;
};

struct ShownRuns {
    std::string phase;
    std::vector<ShownRun> runs;
};

} // namespace chart
