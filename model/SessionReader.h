// Reads the text of a session file. Throws SessionError, saying what is wrong, for an empty,
// truncated or foreign file, a newer format version, more than kMaxBytes (checked before
// parsing), nesting deeper than kMaxDepth (checked while parsing, before it goes deeper), more
// than kMaxRuns runs, runs out of order, and members missing or of the wrong type. Members it
// does not know are ignored.
#pragma once

#include "Session.h"

#include <string_view>

namespace model {

Session readSession(std::string_view text);

} // namespace model
