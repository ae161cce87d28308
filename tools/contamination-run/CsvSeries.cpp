#include "CsvSeries.h"

#include "OutputClosed.h"
#include "PointText.h"

#include <algorithm>
#include <cerrno>

std::size_t CsvSeries::addPoint(double x, double y, std::string_view, TColor) {
    row_.resize(phase_.size() + 2 * model::kPointTextChars + 3);
    char* p = std::copy(phase_.begin(), phase_.end(), row_.data());
    *p++ = ',';
    p = model::writeStepText(p, x);
    *p++ = ',';
    p = model::writeLoadText(p, y);
    *p++ = '\n';
    const char* row = row_.data();
    const auto length = static_cast<std::size_t>(p - row);
    if (std::fwrite(row, 1, length, out_) != length)
        throw OutputClosed(errno);
    return count_++;
}
