// Reads the input of a sweep: CSV with the header N,C,D,ph,t and one run per row, or a session
// file (its first character, blanks aside, is '{'). CSV fields follow RFC 4180: a field may be
// quoted, with "" for a quote inside; lines end in LF or CRLF; empty lines at the end are
// ignored. Throws InputError naming the line of a malformed row.
#pragma once

#include "SweepRows.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the input is a session file rather than CSV.
bool isSessionInput(std::string_view text);

// CSV rows are numbered from firstRun; a session's runs keep their numbers.
SweepRows readSweepInput(std::string_view text, std::uint64_t firstRun);
