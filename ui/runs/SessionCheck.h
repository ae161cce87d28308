// What differs between the runs a session file recorded and the runs made again from it: a run's
// outcome, its message, or its points in any phase, and the runs not made at all (an opening that
// was cancelled, or that memory ran out for). Texts are shown as run_text shows them.
#pragma once

#include "RunRecord.h"

#include <QStringList>
#include <vector>

namespace session_check {

// Why the runs after the last made were not made.
enum class Unmade { Cancelled, OutOfMemory };

// A sentence for each run that came out otherwise, in order, then one for the runs not made.
QStringList differences(const std::vector<model::RunRecord>& recorded,
                        const std::vector<model::RunRecord>& made, Unmade why = Unmade::Cancelled);

} // namespace session_check
