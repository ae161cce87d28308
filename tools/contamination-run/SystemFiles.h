// The tool's files on the file system. A new file is written to a temporary file beside it,
// flushed to the disk and renamed over the name at commit, as a save should be.
#pragma once

#include "ToolFiles.h"

class SystemFiles : public ToolFiles {
public:
    std::string read(const std::string& path) const override;
    std::unique_ptr<PendingFile> create(const std::string& path) const override;
};
