// A result series that stores nothing: it writes each point as a CSV row "phase,step,load" to a
// stream, the load in the shortest text that reads back to the same double.
#pragma once

#include "ResultSeries.h"

#include <cstdio>
#include <string>

class CsvSeries : public model::ResultSeries {
public:
    CsvSeries(std::string phase, std::FILE* out) : phase_(std::move(phase)), out_(out) {}

    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override;

private:
    std::string phase_;
    std::FILE* out_;
    std::size_t count_ = 0;
    std::string row_;
};
