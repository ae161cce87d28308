// What a screen reader gets for a TChart: a chart named after its caption, described by a
// summary of every series that holds points (name, count, first and last point, load range).
#pragma once

#include <QAccessibleWidget>
#include <QString>

class TChart;

namespace chart {

class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(TChart* chart);

    QString text(QAccessible::Text t) const override;

    // The description: one sentence per series with points, or "No points." for an empty chart.
    static QString describe(const TChart& chart);

    // Makes QAccessible create this interface for every TChart; safe to call more than once.
    static void install();
};

} // namespace chart
