// What a running contamination run reports to its caller's hook every few thousand steps.
#pragma once

#include <cstdint>
#include <functional>

namespace model {

struct RunProgress {
    int phase;           // 1 soluble, 2 suspended, 3 total
    std::int64_t step;   // steps done in this phase
    double fraction;     // estimated share of this phase done, 0 to 1; 0 when it cannot be told
    std::int64_t points; // points the whole run has added so far
};

// Returns false to stop the run, which then ends with RunCancelled.
using ProgressHook = std::function<bool(const RunProgress&)>;

} // namespace model
