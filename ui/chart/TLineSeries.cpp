#include "TLineSeries.h"

#include "ChartStyle.h"
#include "SeriesFullError.h"
#include "SeriesPlottable.h"
#include "TChart.h"

TLineSeries::TLineSeries(TChart* chart, const QString& name, TColor seriesColor)
    : chart_(chart), name_(name), seriesColor_(seriesColor), data_(kMaxPoints),
      plottable_(new chart::SeriesPlottable(chart->xAxis, chart->yAxis, data_)) {
    plottable_->setName(name);
    plottable_->setPen(QPen(chart::ChartStyle::toQColor(seriesColor)));
    chart->adopt(this);
}

TLineSeries::~TLineSeries() {
    // The plottable draws from data_, so it must not outlive this series.
    chart_->removePlottable(plottable_);
}

std::size_t TLineSeries::addPoint(double x, double y, std::string_view label, TColor colour) {
    try {
        const std::size_t position = data_.add(x, y, label, colour);
        changed();
        return position;
    } catch (const SeriesFullError&) {
        changed();
        full();
    }
}

void TLineSeries::addPoints(std::span<const model::RunPoint> points, TColor colour) {
    try {
        data_.add(points, colour);
    } catch (const SeriesFullError&) {
        changed();
        full();
    }
    changed();
}

void TLineSeries::clear() {
    data_.clear();
    changed();
}

QString TLineSeries::label(std::size_t i) const {
    const std::string_view text = data_.label(i);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void TLineSeries::full() {
    throw SeriesFullError(tr("The chart “%1” holds at most %2 points per series; the run stopped "
                             "there. Clearing the chart (right click, Clear chart) lets runs go on")
                              .arg(chart_->caption())
                              .arg(QLocale().toString(static_cast<qulonglong>(kMaxPoints)))
                              .toStdString());
}

void TLineSeries::changed() {
    chart_->seriesChanged();
}
