#include "InterleavedRuns.h"

#include <algorithm>
#include <cmath>

namespace chart {

InterleavedRuns::InterleavedRuns(const std::vector<ShownRun>& runs, double firstStep)
    : firstStep_(firstStep) {
    for (const ShownRun& run : runs)
        if (run.points > 0) {
            active_.push_back(run);
            ends_.push_back(run.points);
        }
    std::sort(ends_.begin(), ends_.end());
    ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());
}

std::uint64_t InterleavedRuns::next(double step) {
    if (broken_)
        return 0;
    const double offset = step - firstStep_;
    // Steps are whole numbers counted up from the first; anything else is not a run's point.
    if (!(offset >= 0) || offset != std::floor(offset) || offset >= 9.0e15 ||
        static_cast<std::uint64_t>(offset) < step_) {
        broken_ = true;
        return 0;
    }
    if (const auto k = static_cast<std::uint64_t>(offset); k != step_) {
        step_ = k;
        atStep_ = 0;
        // The runs that end before this step drop out; at most once for each distinct count.
        if (nextEnd_ < ends_.size() && ends_[nextEnd_] <= step_) {
            while (nextEnd_ < ends_.size() && ends_[nextEnd_] <= step_)
                ++nextEnd_;
            std::erase_if(active_, [this](const ShownRun& run) { return run.points <= step_; });
        }
    }
    if (atStep_ >= active_.size()) {
        broken_ = true;
        return 0;
    }
    return active_[atStep_++].number;
}

} // namespace chart
