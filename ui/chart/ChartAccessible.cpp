#include "ChartAccessible.h"

#include "ChartNumbers.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QLocale>
#include <QStringList>

namespace chart {

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TChart") && object && object->isWidgetType())
        return new ChartAccessible(static_cast<TChart*>(object));
    return nullptr;
}

} // namespace

ChartAccessible::ChartAccessible(TChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

QString ChartAccessible::text(QAccessible::Text t) const {
    const auto* chart = static_cast<const TChart*>(widget());
    switch (t) {
    case QAccessible::Name:
        return chart->caption();
    case QAccessible::Description:
        return describe(*chart);
    default:
        return QAccessibleWidget::text(t);
    }
}

QString ChartAccessible::describe(const TChart& chart) {
    using numbers::valueText;
    QStringList parts;
    for (int s = 0; s < chart.seriesCount(); ++s) {
        const TLineSeries& series = *chart.series(s);
        const std::size_t n = series.count();
        if (n == 0)
            continue;
        double lowest = 0;
        double highest = 0;
        series.data().yRange(lowest, highest);
        const QString count = QLocale().toString(static_cast<qulonglong>(n));
        if (n == 1) {
            parts << TChart::tr("%1: 1 point, step %2, load %3.")
                         .arg(series.name(), valueText(series.xValue(0)),
                              valueText(series.yValue(0)));
            continue;
        }
        parts << TChart::tr("%1: %2 points, from step %3 load %4 to step %5 load %6, "
                            "lowest load %7, highest load %8.")
                     .arg(series.name(), count, valueText(series.xValue(0)),
                          valueText(series.yValue(0)), valueText(series.xValue(n - 1)),
                          valueText(series.yValue(n - 1)), valueText(lowest), valueText(highest));
    }
    if (parts.isEmpty())
        return TChart::tr("No points.");
    return parts.join(QLatin1Char(' '));
}

void ChartAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace chart
