// The files the tool reads and writes besides its streams: the system's in the program, stand-ins
// in tests and fuzzers, which then never touch the file system whatever the arguments say.
#pragma once

#include "PendingFile.h"

#include <memory>
#include <string>

class ToolFiles {
public:
    virtual ~ToolFiles() = default;

    // The whole content of a file; throws std::system_error.
    virtual std::string read(const std::string& path) const = 0;

    // Starts a file that is written whole at commit(); throws std::system_error when it cannot
    // be created, so that a sweep learns that before its runs.
    virtual std::unique_ptr<PendingFile> create(const std::string& path) const = 0;
};
