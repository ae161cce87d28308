/*
 * Forwards points to the series' data store and tells the owner after each change, so the chart
 * can catch up. When the store reports that it is full, the owner is still told first, then the
 * error goes on to the caller with a message for the user.
 */
#include "TLineSeries.h"

#include "SeriesFullError.h"
#include "SeriesOwner.h"

#include <QLocale>

TLineSeries::TLineSeries(chart::SeriesOwner* chart, const QString& name, TColor seriesColor)
    : owner_(*chart), name_(name), seriesColor_(seriesColor), data_(kMaxPoints) {
    // Comes last, when all members are initialised, so the owner receives a complete series.
    owner_.adopt(*this);
}

std::size_t TLineSeries::addPoint(double x, double y, std::string_view label, TColor colour) {
    try {
        const std::size_t position = data_.add(x, y, label, colour);
        owner_.seriesChanged(*this);
        return position;
    } catch (const SeriesFullError& e) {
        // Must precede full(), which always throws.
        owner_.seriesChanged(*this);
        full(e.stored());
    }
}

void TLineSeries::addPoints(std::span<const model::RunPoint> points, TColor colour) {
    addBlock([&] { data_.add(points, colour); });
}

void TLineSeries::addWritten(std::size_t count, TColor colour) {
    addBlock([&] { data_.addWritten(count, colour); });
}

// Notifies the owner once per block, however many points it adds.
template <class Add> void TLineSeries::addBlock(const Add& add) {
    try {
        add();
    } catch (const SeriesFullError& e) {
        owner_.seriesChanged(*this);
        full(e.stored());
    }
    owner_.seriesChanged(*this);
}

void TLineSeries::clear() {
    data_.clear();
    owner_.seriesChanged(*this);
}

QString TLineSeries::label(std::size_t i) const {
    const std::string_view text = data_.label(i);
    // The size is passed because a string_view need not end in a null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the stored count from the caught error and replaces only its text.
void TLineSeries::full(std::size_t stored) {
    throw SeriesFullError(tr("The chart “%1” holds at most %2 points per series; the run stopped "
                             "there. Clearing the chart (right click, Clear chart) lets runs go on")
                              .arg(owner_.caption())
                              .arg(QLocale().toString(static_cast<qulonglong>(kMaxPoints)))
                              .toStdString(),
                          stored);
}
