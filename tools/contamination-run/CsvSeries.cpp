#include "CsvSeries.h"

#include "PointText.h"

#include <algorithm>

void CsvSeries::append(model::RunPoint point) {
    // A prefix longer than the room is written in two parts; a run's is a few characters.
    char row[64 + 2 * model::kPointTextChars + 2];
    char* p = row;
    std::string& rows = sink_.rows();
    if (prefix_.size() <= 64)
        p = std::copy(prefix_.begin(), prefix_.end(), p);
    else
        rows += prefix_;
    p = model::writeStepText(p, point.x);
    *p++ = ',';
    p = model::writeLoadText(p, point.y);
    *p++ = '\n';
    rows.append(row, static_cast<std::size_t>(p - row));
}

std::size_t CsvSeries::addPoint(double x, double y, std::string_view, TColor) {
    append({x, y});
    sink_.flushIfFull();
    return count_++;
}

void CsvSeries::addPoints(std::span<const model::RunPoint> points, TColor) {
    // Row by row, so that a block never outgrows the room its sink gave it.
    for (const model::RunPoint& point : points) {
        append(point);
        sink_.flushIfFull();
    }
    count_ += points.size();
}
