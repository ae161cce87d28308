// Axis tick labels over a table of ranges and locales: neighbours differ, every label reads back
// as its tick in the locale's own format, and one notation holds for a whole axis.

#include "AxisScale.h"
#include "ChartTicker.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QtTest>
#include <cmath>

// Checks the tick positions and label texts of chart::ChartTicker, first by calling generate()
// directly and then through whole TChart widgets. Each table-driven test takes its rows from the
// slot of the same name ending in _data. The tests share one piece of state, the default QLocale:
// a test that depends on a certain locale sets it before ticks are made. The widget tests show the
// chart and replot it before they read its axes, because they compare what a drawn frame holds.
Q_DECLARE_METATYPE(QCPRange)

class TestChartTicker : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, including one that a
    // failed check left early, so a row's locale doesn't reach the next. zeroIsWrittenAsZero sets
    // no locale itself and takes the default in force.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Crosses 4 locales with 14 ranges, giving 56 rows. The last column is the notation expected
    // of every label on the axis.
    void labelsTellTicksApart_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QCPRange>("range");
        QTest::addColumn<bool>("scientific");
        // Some rows sit on either side of the change of notation: 1e14 stays plain while 1e15
        // turns scientific, and near 1431655764 a spread of 0.002 stays plain while one of 0.00001
        // doesn't.
        const struct {
            const char* name;
            QCPRange range;
            bool scientific;
        } ranges[] = {
            {"start-up total", {-10, 300}, false},
            {"steps", {1, 89}, false},
            {"quarter steps", {0, 12}, false},
            {"huge with tiny spread", {1431655764.666, 1431655764.668}, false},
            {"huge with tinier spread", {1431655764.666660, 1431655764.666670}, true},
            {"negative huge", {-2147483648.0, -2147483000.0}, false},
            {"15 digits", {1e14, 1e14 + 100}, false},
            {"16 digits", {1e15, 2e15}, true},
            {"small positive", {0, 3e-5}, false},
            {"near zero", {-1e-10, 1e-10}, true},
            {"near negative zero", {-3e-200, -1e-200}, true},
            {"plus minus 1e300", {-1e300, 1e300}, true},
            {"1e300 with tiny spread", {1e300, 1.000001e300}, true},
            {"near the double's limit", {-1.7e308, 1.7e308}, true},
        };
        // The locales differ in their signs: en_US writes 1,234.5, de_DE writes 1.234,5, ru_RU
        // groups with a space and has a decimal comma, and C doesn't group.
        for (const char* locale : {"C", "en_US", "ru_RU", "de_DE"})
            for (const auto& r : ranges)
                QTest::addRow("%s %s", locale, r.name)
                    << QString::fromLatin1(locale) << r.range << r.scientific;
    }

    // No plot or axis takes part here: the ticker is default-constructed and is handed the range
    // directly.
    void labelsTellTicksApart() {
        QFETCH(QString, locale);
        QFETCH(QCPRange, range);
        QFETCH(bool, scientific);
        const QLocale l(locale);
        QLocale::setDefault(l);
        chart::ChartTicker ticker;
        QVector<double> ticks;
        QVector<double> subTicks;
        QVector<QString> labels;
        // The axis passes its own locale and format; the ticker writes in the application's.
        ticker.generate(range, QLocale::c(), QLatin1Char('g'), 6, ticks, &subTicks, &labels);

        // Three ticks give the neighbour checks something to compare, and they make ticks[1] valid
        // where the step is computed.
        QVERIFY2(ticks.size() >= 3, qPrintable(QString::number(ticks.size())));
        // Must come before the loop, which indexes labels with the positions of ticks.
        QCOMPARE(labels.size(), ticks.size());
        for (int i = 0; i < ticks.size(); ++i) {
            QVERIFY(ticks[i] >= range.lower && ticks[i] <= range.upper);
            if (i > 0) {
                QVERIFY(ticks[i] > ticks[i - 1]);
                QVERIFY2(labels[i] != labels[i - 1], qPrintable(labels[i]));
            }
            const QString& label = labels[i];
            // Testing each label against the row's expectation also fails an axis that mixes
            // notations. Case is ignored, so "1e5" and "1E5" both count as scientific.
            QCOMPARE(label.contains(l.exponential(), Qt::CaseInsensitive), scientific);
            bool ok = false;
            // Reading with the same locale understands its grouping and decimal sign. Text that
            // isn't a number sets ok to false.
            const double read = l.toDouble(label, &ok);
            QVERIFY2(ok, qPrintable(label));
            // A label names its own tick: it reads back nearer to it than to either neighbour.
            const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
            // The step comes from the first two ticks and stands for the whole axis, so evenly
            // spaced ticks are assumed. With ticks 5 apart, the label at 20 must read back above
            // 17.5 and below 22.5.
            QVERIFY2(std::abs(read - ticks[i]) < step / 2, qPrintable(label));
            // Decimals are written with the locale's sign, never the other one.
            const QString otherSign = l.decimalPoint() == QLatin1String(".") ? "," : ".";
            // Where the other sign is also the group separator, as the point is in de_DE, it may
            // rightly appear in a label, so the check is skipped. In ru_RU, which groups with a
            // space, a point would be wrong.
            if (l.groupSeparator() != otherSign)
                QVERIFY2(!label.contains(otherSign), qPrintable(label));
            // Plain thousands are grouped as the legend groups them (not at all in C).
            if (!scientific && std::abs(ticks[i]) >= 10000) {
                // In C, what remains after taking away minus signs and decimal points must all be
                // digits: "-12345.5" has 8 characters, less 1 and 1, and 6 digits. A group
                // separator would make the two counts differ.
                if (locale == QLatin1String("C"))
                    QVERIFY2(label.count(QRegularExpression("\\d")) ==
                                 label.size() - label.count(QLatin1Char('-')) -
                                     label.count(l.decimalPoint()),
                             qPrintable(label));
                else
                    QVERIFY2(label.contains(l.groupSeparator()), qPrintable(label));
            }
        }
        for (double sub : subTicks)
            QVERIFY(sub >= range.lower && sub <= range.upper);
    }

    // A logarithmic axis over a table of ranges, from within a decade to 1e-300 ... 1e300, in
    // several locales and on either orientation: ticks at 1, 2 and 5 times powers of ten over a
    // decade or more (round steps within less), labels in one notation that read back as their
    // ticks and stand clear of each other.
    void logarithmicTicks_data() {
        // The bounds are load values. The test converts them to axis units itself.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("horizontal");
        const struct {
            const char* name;
            double lower;
            double upper;
        } ranges[] = {
            {"1e-300 to 1e300", 1e-300, 1e300},
            {"start-up loads", 0.5, 300},
            {"eight decades", 1e-3, 1e5},
            {"a decade and a bit", 3, 40},
            {"within a decade", 9e4, 1.1e5},
            {"small loads", 1e-5, 1e-3},
            {"up to the largest", 1.7e300, 1.7e308},
            {"a flat huge load", 1431655764.667 / 1.25, 1431655764.667 * 1.25},
        };
        // 3 locales, 8 ranges and 2 orientations give 48 rows.
        for (const char* locale : {"C", "en_US", "de_DE"})
            for (const auto& r : ranges)
                for (const bool horizontal : {false, true})
                    QTest::addRow("%s %s %s", locale, r.name, horizontal ? "across" : "upright")
                        << QString::fromLatin1(locale) << r.lower << r.upper << horizontal;
    }
    void logarithmicTicks() {
        QFETCH(QString, locale);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(bool, horizontal);
        const QLocale l(locale);
        QLocale::setDefault(l);
        QCustomPlot plot;
        plot.resize(500, 300);
        // The replot lays the plot out before the axis rect's width or height is read as the axis
        // length.
        plot.replot();
        QCPAxis* axis = horizontal ? plot.xAxis : plot.yAxis;
        const chart::AxisScale scale = chart::AxisScale::logarithmicFrom(lower);
        chart::ChartTicker ticker(axis);
        ticker.setScale(scale);
        // generate() works in the scale's units, so both bounds are converted first. Ticks come
        // back in units too and pass through fromUnits() before they are compared with labels.
        const QCPRange units(scale.toUnits(lower), scale.toUnits(upper));
        QVector<double> ticks;
        QVector<double> subTicks;
        QVector<QString> labels;
        ticker.generate(units, QLocale::c(), QLatin1Char('g'), 6, ticks, &subTicks, &labels);

        QVERIFY2(ticks.size() >= 2, qPrintable(labels.join(' ')));
        QCOMPARE(labels.size(), ticks.size());
        // From 3 to 40 the ratio is about 13.3, so the 1-2-5 rule applies. From 9e4 to 1.1e5 it is
        // about 1.2, and the rule is left out.
        const bool decades = upper / lower >= 10;
        // The table names no expected notation here. The first label sets it, and the others have
        // to match.
        const bool scientific = labels.front().contains(l.exponential(), Qt::CaseInsensitive);
        const int length = horizontal ? axis->axisRect()->width() : axis->axisRect()->height();
        const QFontMetrics metrics(axis->tickLabelFont());
        for (int i = 0; i < ticks.size(); ++i) {
            QVERIFY(ticks[i] >= units.lower && ticks[i] <= units.upper);
            const double value = scale.fromUnits(ticks[i]);
            bool ok = false;
            const double read = l.toDouble(labels[i], &ok);
            QVERIFY2(ok, qPrintable(labels[i]));
            // The error is relative because values run from 1e-300 to 1e300: an absolute 1e-9
            // would accept any tiny number as the reading of 1e-300.
            QVERIFY2(std::abs(read / value - 1) < 1e-9, qPrintable(labels[i]));
            QCOMPARE(labels[i].contains(l.exponential(), Qt::CaseInsensitive), scientific);
            if (decades) {
                // For 200, log10 is about 2.301, the floor is 2, and 200 / 100 gives 2. The added
                // 1e-9 covers a power of ten whose logarithm comes out just below a whole number;
                // the floor would then be one too low and the mantissa 10 instead of 1.
                const double mantissa =
                    value / std::pow(10.0, std::floor(std::log10(value) + 1e-9));
                QVERIFY2(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                             std::abs(mantissa - 5) < 1e-9,
                         qPrintable(labels[i]));
            }
            if (i > 0) {
                QVERIFY(ticks[i] > ticks[i - 1]);
                QVERIFY2(labels[i] != labels[i - 1], qPrintable(labels[i]));
                // Turns a distance in units into pixels: ticks a tenth of the range apart on a
                // 400-pixel axis stand 40 pixels apart.
                const double apart = (ticks[i] - ticks[i - 1]) / units.size() * length;
                // Across, the gap must exceed the wider of the two labels, which is stricter than
                // half of each. Upright, only the text height counts.
                const int needed = horizontal ? std::max(metrics.horizontalAdvance(labels[i]),
                                                         metrics.horizontalAdvance(labels[i - 1]))
                                              : metrics.height();
                QVERIFY2(apart > needed, qPrintable(labels[i - 1] + " | " + labels[i]));
            }
        }
        for (double sub : subTicks)
            QVERIFY(sub >= units.lower && sub <= units.upper);
    }

    void zeroIsWrittenAsZero() {
        chart::ChartTicker ticker;
        QVector<double> ticks;
        QVector<QString> labels;
        ticker.generate({-1.2, 1.2}, QLocale::c(), QLatin1Char('g'), 6, ticks, nullptr, &labels);
        // indexOf() compares exactly, so a tick that rounding left at something like 5e-17 isn't
        // found and gives -1. Negative zero equals 0.0 and is found, hence the sign check that
        // follows.
        const int zero = static_cast<int>(ticks.indexOf(0.0));
        QVERIFY(zero >= 0);
        QVERIFY(!std::signbit(ticks[zero]));
        QCOMPARE(labels[zero], QStringLiteral("0.0"));
    }

    // The case a user met: a huge load with a tiny spread on the soluble chart's value axis.
    void chartAxisAgreesWithTheLegend() {
        // The expected texts below use a comma for grouping and a point for decimals, so the
        // locale is fixed here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, QStringLiteral("Series4"), clRed);
        series->addPoint(1, 1431655764.6666667, {}, clRed);
        series->addPoint(2, 1431655764.6666667, {}, clRed);
        series->addPoint(3, 1431655764.668, {}, clRed);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        const QVector<QString> labels = chart.yAxis->tickVectorLabels();
        QVERIFY(labels.size() >= 3);
        for (int i = 1; i < labels.size(); ++i)
            QVERIFY2(labels[i] != labels[i - 1], qPrintable(labels[i]));
        QCOMPARE(chart.legendRows().front().text, QStringLiteral("1,431,655,764.667"));
        // The prefix covers .660 up to just below .670, which holds the data from .6666667 to
        // .668. It also demands the same grouping as the legend's text.
        for (const QString& label : labels)
            QVERIFY2(label.startsWith(QStringLiteral("1,431,655,764.66")), qPrintable(label));
    }

    // Long grouped labels on a narrow axis: fewer ticks rather than labels on top of each other.
    void labelsStandClearOfEachOther_data() {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"C", "en_US", "ru_RU", "de_DE"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }
    void labelsStandClearOfEachOther() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, QStringLiteral("Series5"), clRed);
        series->addPoint(1, 1e6, {}, clGreen);
        series->addPoint(9'876'543, 2.2e16, {}, clGreen);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        // The second frame starts from the layout the first one left, since label widths affect
        // the margins and so the axis length.
        chart.replot();
        for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) {
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            QVERIFY(ticks.size() >= 2);
            const QFontMetrics metrics(axis->tickLabelFont());
            for (int i = 1; i < ticks.size(); ++i) {
                // Pixel rows grow downwards while values grow upwards, so the difference is
                // negative on the upright axis and its size is taken.
                const double apart =
                    std::abs(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]));
                // Labels are centred on their ticks, so half of each lies between them: widths of
                // 60 and 40 need more than 50 pixels.
                const double needed = axis->orientation() == Qt::Horizontal
                                          ? (metrics.horizontalAdvance(labels[i]) +
                                             metrics.horizontalAdvance(labels[i - 1])) /
                                                2.0
                                          : metrics.height();
                QVERIFY2(apart > needed, qPrintable(labels[i - 1] + " | " + labels[i]));
            }
        }
    }

    // An axis that keeps its range still follows the locale, its length and its font: after the
    // change it shows what a chart made that way from the start shows.
    void ticksFollowWhatChanged_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"locale", "narrower", "wider", "larger font"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void ticksFollowWhatChanged() {
        QFETCH(QString, change);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Used for both the changed and the fresh chart, so the two differ only in how they
        // reached their final state.
        const auto makeChart = [](TChart& chart, QSize size) {
            chart.resize(size);
            auto* series = new TLineSeries(&chart, QStringLiteral("Series5"), clRed);
            series->addPoint(1.25, 1'234'567.5, {}, clGreen);
            series->addPoint(9'876'543, 2'345'678.25, {}, clGreen);
            chart.show();
            chart.replot();
        };
        const auto axes = [](const TChart& chart) {
            return QList<QVector<QString>>{chart.xAxis->tickVectorLabels(),
                                           chart.yAxis->tickVectorLabels()};
        };
        // Relies on a font sized in points, as pointSizeF() is -1 for one sized in pixels.
        const auto changeFont = [](TChart& chart) {
            QFont font = chart.font();
            font.setPointSizeF(font.pointSizeF() * 2);
            chart.setFont(font);
        };
        // "wider" goes from 260 to 600 pixels and "narrower" from 600 to 260. The other changes
        // stay at 600, so only the locale or the font differs.
        const QSize size = change == "wider" ? QSize(260, 300) : QSize(600, 300);
        const QSize endSize = change == "narrower" ? QSize(260, 300)
                              : change == "wider"  ? QSize(600, 300)
                                                   : size;
        TChart chart;
        makeChart(chart, size);
        const auto before = axes(chart);
        if (change == "locale")
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        else if (change == "larger font")
            changeFont(chart);
        chart.resize(endSize);
        chart.replot();
        chart.replot();

        TChart fresh;
        // The fresh chart gets the larger font before its first frame. It needs no step for the
        // locale, since the default has already been switched to German.
        if (change == "larger font")
            changeFont(fresh);
        makeChart(fresh, endSize);
        fresh.replot();
        // Equal ranges come first, so a difference in labels can't be put down to different data
        // limits.
        QCOMPARE(chart.xAxis->range(), fresh.xAxis->range());
        QCOMPARE(axes(chart), axes(fresh));
        // Without this, a change that left every label alone would pass by comparing two identical
        // charts.
        QVERIFY2(axes(chart) != before, qPrintable(before.front().join(' ')));
    }

    // A change that moves the plot area's edges within one frame: the ticks that frame shows are
    // the ones made for the area it ends up with, the same as the frame after shows.
    void oneFrameShowsTheSettledTicks_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"long legend row", "wide value labels", "narrower"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void oneFrameShowsTheSettledTicks() {
        QFETCH(QString, change);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TChart chart;
        chart.resize(340, 300);
        auto* first = new TLineSeries(&chart, QStringLiteral("Series5"), clRed);
        auto* second = new TLineSeries(&chart, QStringLiteral("Series6"), clBlue);
        first->addPoint(1, 2, {}, clGreen);
        first->addPoint(1000, 9, {}, clGreen);
        second->addPoint(1, 3, {}, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        chart.replot();
        const QRect before = chart.axisRect()->rect();

        if (change == "long legend row") {
            auto* named = new TLineSeries(
                &chart, QStringLiteral("A series named at such length that it takes room"), clRed);
            named->addPoint(1, 4, {}, clRed);
        } else if (change == "wide value labels") {
            // A value above a million needs far wider labels than 2 to 9 do, and that room is
            // taken from the plot area.
            second->addPoint(1000, 1'234'567.25, {}, clBlue);
        } else {
            chart.resize(290, 300);
            // Delivers a resize event still waiting in the queue, so the single replot below
            // already works with the new width.
            QCoreApplication::sendPostedEvents(&chart, QEvent::Resize);
        }
        // This is the one frame under test, so no second replot may come before the area and ticks
        // are recorded.
        chart.replot();
        const QRect area = chart.axisRect()->rect();
        const QList<QVector<double>> shown{chart.xAxis->tickVector(), chart.yAxis->tickVector()};
        // Makes sure the row really moves the edges. If the area kept its width, equal ticks in
        // both frames would prove nothing.
        QVERIFY2(area.width() < before.width() - 30, "the change moves the plot area");

        chart.replot();
        // The area must have settled as well. Only then does comparing the tick positions of the
        // two frames show that the first used the final area.
        QCOMPARE(chart.axisRect()->rect(), area);
        QCOMPARE((QList<QVector<double>>{chart.xAxis->tickVector(), chart.yAxis->tickVector()}),
                 shown);
    }
};

// Supplies main() with an application object, which the widgets need. The class is declared in a
// .cpp, so its generated moc code is included after it.
QTEST_MAIN(TestChartTicker)
#include "TestChartTicker.moc"
