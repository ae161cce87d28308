// A file being written whole: nothing appears under its name until commit() has succeeded, and
// a file that is destroyed uncommitted leaves any earlier file of that name as it was.
#pragma once

#include <string_view>

class PendingFile {
public:
    virtual ~PendingFile() = default;

    // Writes the content and puts the file in place; throws std::system_error.
    virtual void commit(std::string_view content) = 0;
};
