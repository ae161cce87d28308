// What one run was and how it ended: its number, the five texts it ran on, its outcome and the
// points it added to each phase's series. A click and a row of a sweep make the same record from
// the same texts, and a record is all a replay of the run needs.
#pragma once

#include "FieldTexts.h"
#include "PhaseNames.h"
#include "RunOutcome.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace model {

struct RunRecord {
    std::uint64_t number = 0;
    // In the fields' order Edit1 to Edit5: N, C, D, ph, t.
    std::array<std::string, 5> texts;
    RunOutcome outcome = RunOutcome::Ended;
    // The whole message for Error and Budget, NUL characters included; empty otherwise.
    std::string message;
    // Points added to the soluble, suspended and total series.
    std::array<std::uint64_t, kPhaseCount> points{};
    // For an error of a text that did not convert, its field, so that the window can show it; a
    // session file does not keep it, since the texts tell it again.
    std::optional<Field> field;

    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

} // namespace model
