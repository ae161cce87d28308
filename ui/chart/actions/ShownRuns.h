// What the rows of a chart's export say in a window that keeps the runs behind its points: the
// phase's name as the batch tool writes it. Each point names its own run, which its series keeps.
#pragma once

#include <string>

namespace chart {

struct ShownRuns {
    std::string phase;
};

} // namespace chart
