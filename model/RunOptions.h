// How a run from texts is made: the progress hook, the point budget, where a replay stops, and
// the arithmetic.
#pragma once

#include "Arithmetic.h"
#include "RecordedStop.h"
#include "RunProgress.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace model {

struct RunOptions {
    static constexpr std::uint64_t kNoBudget = std::numeric_limits<std::uint64_t>::max();

    // Called every few thousand steps; returning false cancels the run.
    ProgressHook hook;
    // The points a phase may add: the point past them ends the run with the outcome Budget and a
    // message naming the phase.
    std::uint64_t maxPoints = kNoBudget;
    // Stops the run where a recorded one stopped; where the budget stops it sooner, the budget
    // wins.
    std::optional<RecordedStop> stop;
    Arithmetic arithmetic = buildArithmetic();
};

} // namespace model
