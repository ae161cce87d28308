// A session: the runs a program made, in order, with what it needs to tell which program and
// arithmetic made them. Written and read as a session file (SessionWriter, SessionReader).
#pragma once

#include "RunRecord.h"

#include <string>
#include <vector>

namespace model {

struct Session {
    std::string program;    // the version of the program that wrote it, "0.1.0"
    std::string arithmetic; // as arithmeticName() gives it
    std::vector<RunRecord> runs;

    friend bool operator==(const Session&, const Session&) = default;
};

} // namespace model
