// Writes a session as the text of a session file: one line for the file's members and one per
// run. Throws SessionError for what no reader would take back: more than kMaxRuns runs, more than
// kMaxBytes, or a text that is not UTF-8; every session it writes reads back equal.
#pragma once

#include "Session.h"

#include <string>

namespace model {

std::string writeSession(const Session& session);

} // namespace model
