// The automatic ranges of a chart's axes as a person reads them, from the labels and the pixels:
// a single point or a flat series of any finite magnitude lies inside ticks that bracket it, also
// beyond the range the chart library accepts; clearing gives an empty chart's axes back.
#include "TChart.h"
#include "TLineSeries.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The values the labels of an axis name, as a reader takes them.
std::vector<double> labelValues(const QCPAxis& axis) {
    std::vector<double> values;
    for (const QString& label : axis.tickVectorLabels()) {
        bool ok = false;
        values.push_back(QLocale().toDouble(label, &ok));
        if (!ok)
            values.back() = std::numeric_limits<double>::quiet_NaN();
    }
    return values;
}

// Whether the labels are numbers, all different, in order, with `value` between two neighbours
// no further apart than the value's own size (or 1, around zero): ticks that tell where it lies.
QString bracketFault(const QCPAxis& axis, double value) {
    const std::vector<double> values = labelValues(axis);
    const QString labels = axis.tickVectorLabels().join(QStringLiteral(" | "));
    if (values.size() < 2)
        return QStringLiteral("fewer than two labels: ") + labels;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            return QStringLiteral("a label that is no number: ") + labels;
        if (i > 0 && !(values[i] > values[i - 1]))
            return QStringLiteral("labels not all different and in order: ") + labels;
    }
    if (!(values.front() <= value && value <= values.back()))
        return QStringLiteral("%1 not between the labels: %2").arg(value, 0, 'g', 17).arg(labels);
    const auto above = std::lower_bound(values.begin(), values.end(), value);
    const auto below = *above == value ? above : above - 1;
    if (*above - *below > std::max(std::abs(value), 1.0))
        return QStringLiteral("%1 between labels too far apart: %2")
            .arg(value, 0, 'g', 17)
            .arg(labels);
    return {};
}

// Pixels of exactly this colour inside the plot area.
int curvePixels(TChart& chart, TColor colour) {
    chart.replot();
    const QImage image = chart.grab().toImage();
    const QRect area = chart.axisRect()->rect();
    const QColor wanted = QColor::fromRgb(0xFF000000u | colour);
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found += image.pixelColor(x, y) == wanted;
    return found;
}

} // namespace

class TestChartRanges : public QObject {
    Q_OBJECT

    // A fresh chart, or one cleared after a run of extreme loads.
    static void prepare(TChart& chart, TLineSeries* series, bool cleared) {
        chart.resize(400, 250);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        if (cleared) {
            for (int i = 1; i <= 60; ++i)
                series->addPoint(i, (i % 2 ? 1 : -1) * 1e56 * i, {}, clBlue);
            chart.replot();
            chart.clear();
            chart.replot();
        }
    }

    static void addRows() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("cleared");
        const struct {
            const char* name;
            double value;
        } values[] = {
            {"-9.9e24", -9.9e24},
            {"1e300", 1e300},
            {"-1e300", -1e300},
            {"1.7e308", 1.7e308},
            {"-1.7e308", -1.7e308},
            {"1e-300", 1e-300},
            {"zero", 0},
            {"1,431,655,764.667", 1431655764.667},
        };
        for (const bool cleared : {false, true})
            for (const auto& v : values)
                QTest::addRow("%s, %s", v.name, cleared ? "after a clear" : "fresh")
                    << v.value << cleared;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // One point: the plot shows no line, but the axes bracket the point in readable ticks.
    void singlePointLiesBetweenTheTicks_data() { addRows(); }
    void singlePointLiesBetweenTheTicks() {
        QFETCH(double, value);
        QFETCH(bool, cleared);
        TChart chart;
        auto* series = new TLineSeries(&chart, QStringLiteral("Series4"), clRed);
        prepare(chart, series, cleared);
        series->addPoint(7, value, {}, clGreen);
        chart.replot();
        const QString x = bracketFault(*chart.xAxis, 7);
        QVERIFY2(x.isEmpty(), qPrintable(x));
        const QString y = bracketFault(*chart.yAxis, value);
        QVERIFY2(y.isEmpty(), qPrintable(y));
    }

    // A flat series: its line is drawn inside the plot, between ticks that bracket it.
    void flatSeriesIsDrawnBetweenTheTicks_data() { addRows(); }
    void flatSeriesIsDrawnBetweenTheTicks() {
        QFETCH(double, value);
        QFETCH(bool, cleared);
        TChart chart;
        auto* series = new TLineSeries(&chart, QStringLiteral("Series4"), clRed);
        prepare(chart, series, cleared);
        std::vector<model::RunPoint> flat;
        for (int i = 1; i <= 89; ++i)
            flat.push_back({static_cast<double>(i), value});
        series->addPoints(flat, clGreen);
        QVERIFY2(curvePixels(chart, clGreen) >= chart.axisRect()->width() / 2,
                 qPrintable(QString::number(curvePixels(chart, clGreen))));
        const QString y = bracketFault(*chart.yAxis, value);
        QVERIFY2(y.isEmpty(), qPrintable(y));
    }

    // Clearing gives back the axes of a chart that never had a point.
    void clearingGivesTheAxesOfAnEmptyChart() {
        TChart empty;
        empty.resize(400, 250);
        empty.replot();
        TChart chart;
        auto* series = new TLineSeries(&chart, QStringLiteral("Series4"), clRed);
        prepare(chart, series, true);
        QCOMPARE(chart.xAxis->range(), empty.xAxis->range());
        QCOMPARE(chart.yAxis->range(), empty.yAxis->range());
        QCOMPARE(chart.yAxis->tickVectorLabels(), empty.yAxis->tickVectorLabels());
        QCOMPARE(curvePixels(chart, clBlue), 0);
    }
};

QTEST_MAIN(TestChartRanges)
#include "TestChartRanges.moc"
