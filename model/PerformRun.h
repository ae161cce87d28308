// One run from five texts into three result series, returning its record: what a click and a row
// of a sweep both do. The run reads the texts it is given, not live fields, so that its record
// replays it. Errors of the run end up in the record; any other exception (a series that cannot
// write, say) leaves the call.
#pragma once

#include "RecordedStop.h"
#include "ResultSeries.h"
#include "RunOptions.h"
#include "RunRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace model {

// The stop that makes a replay of the record end where the recorded run ended: none for a run
// that ended normally or with an error, as its texts alone make it end the same way again.
std::optional<RecordedStop> recordedStop(const RunRecord& record);

// "the total phase reached the point budget of 1000 points"
std::string budgetMessage(std::size_t phase, std::uint64_t maxPoints);

RunRecord performRun(std::uint64_t number, const std::array<std::string, 5>& texts,
                     ResultSeries& soluble, ResultSeries& suspended, ResultSeries& total,
                     const RunOptions& options = {});

} // namespace model
