#include "CsvSeries.h"

#include "OutputClosed.h"

#include <cerrno>
#include <charconv>

std::size_t CsvSeries::addPoint(double x, double y, std::string_view, TColor) {
    char row[128];
    char* p = row;
    p = std::copy(phase_.begin(), phase_.end(), p);
    *p++ = ',';
    p = std::to_chars(p, row + sizeof row, static_cast<long long>(x)).ptr;
    *p++ = ',';
    p = std::to_chars(p, row + sizeof row, y).ptr;
    *p++ = '\n';
    const auto length = static_cast<std::size_t>(p - row);
    if (std::fwrite(row, 1, length, out_) != length)
        throw OutputClosed(errno);
    return count_++;
}
