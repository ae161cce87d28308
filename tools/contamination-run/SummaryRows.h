// The summary of a run as CSV rows
// "<prefix>phase,points,first_step,first_load,last_step,last_load", one per phase; a phase without
// points has empty step and load fields.
#pragma once

#include "SummarySeries.h"

#include <array>
#include <string>
#include <string_view>

std::string summaryRows(std::string_view prefix, const std::array<model::SummarySeries, 3>& phases);
