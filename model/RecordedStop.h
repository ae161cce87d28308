// Where a replay of a cancelled or budget-stopped run stops: after exactly these points per
// phase, with that outcome and message.
#pragma once

#include "PhaseNames.h"
#include "RunOutcome.h"

#include <array>
#include <cstdint>
#include <string>

namespace model {

struct RecordedStop {
    std::array<std::uint64_t, kPhaseCount> points{};
    RunOutcome outcome = RunOutcome::Cancelled;
    std::string message;
};

} // namespace model
