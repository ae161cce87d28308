// Tells the run of each point of a series that the window's runs filled, from the runs' point
// counts alone. Every run adds the steps first, first + 1, ... of a phase in order, and a point
// whose step equals points already there goes after them; so the points of one step belong, in
// list order, to the runs that reached that step, in the order they were made.
#pragma once

#include "ShownRuns.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace chart {

class InterleavedRuns {
public:
    // The shown runs in the order made, and the step of the series' first point (every run's
    // first step).
    InterleavedRuns(const std::vector<ShownRun>& runs, double firstStep);

    // The run of the next point in list order, given its step; 0 once the points do not follow
    // the runs' counts (a series not filled by these runs alone).
    std::uint64_t next(double step);

private:
    std::vector<ShownRun> active_;    // the runs that reach the current step, in the order made
    std::vector<std::uint64_t> ends_; // the distinct counts still ahead, ascending
    std::size_t nextEnd_ = 0;
    double firstStep_;
    std::uint64_t step_ = 0; // the current step, counted from the first
    std::size_t atStep_ = 0; // points of the current step so far
    bool broken_ = false;
};

} // namespace chart
