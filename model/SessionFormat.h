// The session file's fixed names and limits, shared by its writer and reader: a JSON object
// {"format": "contamination-session", "version": 1, "program", "arithmetic", "runs": [...]}.
#pragma once

#include "RunOutcome.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace model::session {

inline constexpr std::string_view kFormat = "contamination-session";
inline constexpr unsigned kVersion = 1;

// A reader refuses a larger file before parsing it, and a writer refuses to write one.
inline constexpr std::size_t kMaxBytes = 64u << 20;
inline constexpr std::size_t kMaxRuns = 1000;
// The most points a series of the window holds; a run in a session adds no more to a phase, so
// that the window shows all of it.
inline constexpr std::uint64_t kWindowSeriesPoints = 10'000'000;

// Containers inside containers; a session uses four (file, runs, run, points).
inline constexpr int kMaxDepth = 16;

// The names of the fields' texts in a run record, Edit1 to Edit5.
inline constexpr std::array<std::string_view, 5> kTextNames = {"N", "C", "D", "ph", "t"};

inline constexpr std::array<std::string_view, 4> kOutcomeNames = {"ended", "error", "cancelled",
                                                                  "budget"};

constexpr std::string_view outcomeName(RunOutcome outcome) {
    return kOutcomeNames[static_cast<std::size_t>(outcome)];
}

constexpr std::optional<RunOutcome> outcomeNamed(std::string_view name) {
    for (std::size_t k = 0; k < kOutcomeNames.size(); ++k)
        if (kOutcomeNames[k] == name)
            return static_cast<RunOutcome>(k);
    return std::nullopt;
}

// Whether a record of this outcome carries a message.
constexpr bool hasMessage(RunOutcome outcome) {
    return outcome == RunOutcome::Error || outcome == RunOutcome::Budget;
}

} // namespace model::session
