// The run table as CSV: one row per run record under the header
// "run,N,C,D,ph,t,outcome,soluble_points,suspended_points,total_points". The texts stand as the
// run read them, quoted where CSV needs it (a comma, a double quote or a line break), outcomes by
// the names session files give them.
#pragma once

#include "RunRecord.h"

#include <string>
#include <string_view>

namespace model::run_table {

// The header line, with its line break.
std::string_view header();

// One record's line, with its line break.
std::string row(const RunRecord& record);

// A field as CSV writes it: as it stands, or in double quotes with each quote doubled.
std::string field(std::string_view text);

} // namespace model::run_table
