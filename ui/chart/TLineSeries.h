// A line series of a chart: keeps its points in ascending order of x (an equal x goes after
// those already there), at most kMaxPoints of them, and tells its chart of every change.
#pragma once

#include "ResultSeries.h"
#include "SeriesData.h"
#include "TColor.h"

#include <QCoreApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace chart {
class SeriesOwner;
}

class TLineSeries : public model::ResultSeries {
    Q_DECLARE_TR_FUNCTIONS(TLineSeries)

public:
    static constexpr std::size_t kMaxPoints = 10'000'000;

    // Appends itself to the chart's series (a TChart); the chart owns it and deletes it.
    TLineSeries(chart::SeriesOwner* chart, const QString& name, TColor seriesColor);
    TLineSeries(const TLineSeries&) = delete;
    TLineSeries& operator=(const TLineSeries&) = delete;

    // Both throw SeriesFullError past kMaxPoints, after storing the points that fit; its message
    // names the chart and says that clearing it lets runs go on.
    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override;
    void addPoints(std::span<const model::RunPoint> points, TColor colour) override;
    // A run's blocks are written straight into the series' columns (SeriesData::room).
    model::PointRoom room(std::size_t count) override { return data_.room(count); }
    void addWritten(std::size_t count, TColor colour) override;

    // Removes every point; the series can take kMaxPoints again.
    void clear();

    // Merges a run that arrived among the points into their list (SeriesData::settle); the chart
    // does this before every frame.
    void settle(const chart::Spread& spread = {}) { data_.settle(spread); }

    // Points added from now on are the run of this number's (SeriesData::startRun).
    void startRun(std::uint64_t number) { data_.startRun(number); }

    std::size_t count() const { return data_.size(); }
    double xValue(std::size_t i) const { return data_.x(i); }
    double yValue(std::size_t i) const { return data_.y(i); }
    TColor color(std::size_t i) const { return data_.colour(i); }
    // The number of the run that added point i.
    std::uint64_t run(std::size_t i) const { return data_.run(i); }
    QString label(std::size_t i) const;

    QString name() const { return name_; }
    TColor seriesColor() const { return seriesColor_; }
    const chart::SeriesData& data() const { return data_; }

private:
    // Runs add(), which stores a block, and tells the chart, also of the points a full series
    // kept of it.
    template <class Add> void addBlock(const Add& add);
    // Throws SeriesFullError with `stored` points of the block in hand kept.
    [[noreturn]] void full(std::size_t stored);

    chart::SeriesOwner& owner_;
    QString name_;
    TColor seriesColor_;
    chart::SeriesData data_;
};
