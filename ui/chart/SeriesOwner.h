// What a line series asks of the chart that holds it, and all it knows of it: to take the series
// in, to hear when its points change, and the chart's caption for the message of a full series.
#pragma once

#include <QString>

class TLineSeries;

namespace chart {

class SeriesOwner {
public:
    // Takes the series into the owner's list of series; from then on the owner deletes it.
    virtual void adopt(TLineSeries& series) = 0;
    virtual void seriesChanged(const TLineSeries& series) = 0;
    virtual QString caption() const = 0;

protected:
    ~SeriesOwner() = default;
};

} // namespace chart
