// A copy of what a chart's CSV export writes, taken at one moment on the chart's thread, so that
// the rows can be formatted and written on another while the chart changes (runs go on, charts
// are cleared). It also holds the block the rows are gathered in, so that writing allocates
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chart {

struct CsvSnapshot {
    struct Series {
        std::string name; // the series' name, or the phase's where the window keeps its runs
        std::vector<double> x;
        std::vector<double> y;
        // The run that added each point, where the window keeps its runs; empty otherwise.
        std::vector<std::uint64_t> run;
    };

    bool withRuns = false; // rows "run,phase,step,load" rather than "series,step,load"
    std::vector<Series> series;
    // Room for a block of rows and one row more.
    std::vector<char> block;

    std::size_t rows() const {
        std::size_t n = 0;
        for (const Series& s : series)
            n += s.x.size();
        return n;
    }
};

} // namespace chart
