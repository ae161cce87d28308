// A result series that stores nothing: it writes each point as a CSV row "<prefix>step,load" to a
// row sink, the load in the shortest text that reads back to the same double. The prefix names
// the phase, and in a sweep the run before it ("7,soluble,").
#pragma once

#include "ResultSeries.h"
#include "RowSink.h"

#include <string>

class CsvSeries : public model::ResultSeries {
public:
    CsvSeries(std::string prefix, RowSink& sink) : prefix_(std::move(prefix)), sink_(sink) {}

    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override;
    void addPoints(std::span<const model::RunPoint> points, TColor colour) override;

private:
    void append(model::RunPoint point);

    std::string prefix_;
    RowSink& sink_;
    std::size_t count_ = 0;
};
