/*
 * Clears errno before each write, so a short write without a code becomes EIO.
 */
#include "FileRowSink.h"

#include "OutputClosed.h"

#include <cerrno>

void FileRowSink::take(std::string& rows) {
    errno = 0;
    if (std::fwrite(rows.data(), 1, rows.size(), out_) != rows.size())
        throw OutputClosed(errno != 0 ? errno : EIO);
}
