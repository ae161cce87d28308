// The charts headless: legend rows, drawn segment colours, zoom and scroll by mouse, tooltips,
// deferred redrawing and the point budget of a series.
#include "AxisMappingOf.h"
#include "ChartTitle.h"
#include "ChartToolTip.h"
#include "ColumnReduction.h"
#include "NearestPoint.h"
#include "SeriesFullError.h"
#include "SeriesPlottable.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace {

QColor qcolor(TColor c) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | c));
}

// Counts the pixels of exactly this colour in a square around a point.
int pixelsNear(const QImage& image, QPointF at, TColor colour, int radius = 2) {
    int found = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
            if (image.rect().contains(p) && image.pixelColor(p) == qcolor(colour))
                ++found;
        }
    return found;
}

// Adds each run's points to the series as the window does, two at a time, the run's number set
// first; colourOf(run, point) gives the colour.
template <class ColourOf>
void fillRuns(TLineSeries& series, const std::vector<std::vector<model::RunPoint>>& runs,
              ColourOf colourOf) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        series.startRun(r + 1);
        for (std::size_t k = 0; k < runs[r].size(); k += 2)
            series.addPoints(
                std::span(runs[r]).subspan(k, std::min<std::size_t>(2, runs[r].size() - k)),
                colourOf(r, k));
    }
}

// Inside the axes and their ticks, which are drawn over the lines.
QImage plotArea(const QImage& image, const TChart& chart) {
    return image.copy(chart.axisRect()->rect().adjusted(6, 0, 0, -6));
}

QImage plotOf(TChart& chart) {
    chart.resize(320, 220);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        qFatal("the chart did not show");
    chart.replot();
    return plotArea(chart.grab().toImage(), chart);
}

// The chart that `fill` fills, with all its `runs` runs hidden, as large as `chart`: what lies
// under the lines; a null image if its plot area differs from the chart's.
template <class Fill> QImage withoutRuns(const TChart& chart, std::size_t runs, Fill fill) {
    TChart blank;
    fill(blank);
    std::vector<std::uint64_t> all;
    for (std::size_t r = 1; r <= runs; ++r)
        all.push_back(r);
    blank.setHiddenRuns(all);
    plotOf(blank);
    if (blank.axisRect()->rect() != chart.axisRect()->rect())
        return {};
    return blank.grab().toImage();
}

// One run as a polyline through its points, a stretch of one colour at a time, each segment in
// the colour of the point it ends at.
template <class ColourAt>
void drawRunByHand(QImage& image, const TChart& chart, const std::vector<model::RunPoint>& points,
                   ColourAt colourAt) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(chart.axisRect()->rect().adjusted(6, 0, 0, -6));
    std::vector<QPointF> line;
    QColor colour = colourAt(1);
    auto flush = [&] {
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    };
    for (std::size_t k = 0; k < points.size(); ++k) {
        const QPointF at = chart.mapping().pixel(points[k].x, points[k].y);
        if (k > 0 && colourAt(k) != colour) {
            flush();
            line.erase(line.begin(), line.end() - 1);
            colour = colourAt(k);
        }
        line.push_back(at);
    }
    flush();
}

// The runs apart or not, hidden and selected as given, and the view zoomed to where the points
// of the tests that add later points lie, or in the automatic range.
void viewRuns(TChart& chart, bool apart, const std::vector<std::uint64_t>& hidden,
              const std::vector<std::uint64_t>& selected, bool zoomed) {
    chart.setRunsApart(apart);
    chart.setHiddenRuns(hidden);
    chart.setSelectedRuns(selected);
    if (!zoomed)
        return;
    // A turn of the wheel leaves the automatic range; then the range of every point, before the
    // first frame, which lays the chart out for it.
    chart.resize(320, 220);
    QWheelEvent wheel(QPointF(160, 110), chart.mapToGlobal(QPointF(160, 110)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&chart, &wheel);
    QVERIFY(!chart.isAutoRange());
    chart.xAxis->setRange(0.5, 10.5);
    chart.yAxis->setRange(0, 10.5);
}

// A block of points that comes later, from the run of this number, and what the chart does
// then: a frame, or nothing until the next block, before which the series merges the points
// that wait if `settle` (as an export makes it do).
struct LaterBlock {
    std::uint64_t run;
    std::vector<model::RunPoint> points;
    bool frame = true;
    bool settle = false;
    // The series cleared before the block.
    bool clearFirst = false;
};

void drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to) {
    QTest::mousePress(widget, button, Qt::NoModifier, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, button, Qt::NoModifier, to);
}

void compareRange(const QCPRange& actual, double lower, double upper, const char* what) {
    const double tolerance = 1e-9 * std::max(1.0, std::abs(upper - lower));
    QVERIFY2(std::abs(actual.lower - lower) < tolerance &&
                 std::abs(actual.upper - upper) < tolerance,
             qPrintable(QStringLiteral("%1: [%2, %3] instead of [%4, %5]")
                            .arg(what)
                            .arg(actual.lower)
                            .arg(actual.upper)
                            .arg(lower)
                            .arg(upper)));
}

} // namespace

class TestTChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void startsAsTheFormExpects() {
        TChart chart;
        QCOMPARE(chart.titleText(), QStringLiteral("TChart"));
        QCOMPARE(chart.focusPolicy(), Qt::NoFocus);
        QCOMPARE(chart.axisRect()->backgroundBrush().style(), Qt::NoBrush);
        QCOMPARE(chart.axisRect()->backgroundBrush().color(), QColor(Qt::white));
        chart.setProperty("titleText", QStringLiteral("Other"));
        QCOMPARE(chart.titleText(), QStringLiteral("Other"));

        auto* first = new TLineSeries(&chart, "Series1", clRed);
        auto* second = new TLineSeries(&chart, "Series2", clGreen);
        QCOMPARE(chart.seriesCount(), 2);
        QCOMPARE(chart.series(0), first);
        QCOMPARE(chart.series(1), second);
        QCOMPARE(second->name(), QStringLiteral("Series2"));
        QCOMPARE(second->seriesColor(), clGreen);
    }

    void addingPointsDrawsOnceAfterwards() {
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        QCoreApplication::processEvents();
        QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
        for (int i = 1; i <= 50; ++i)
            QCOMPARE(series->addPoint(i, i * i, {}, clBlue), std::size_t(i - 1));
        const model::RunPoint more[] = {{0.5, 1}, {60, 2}};
        series->addPoints(more, clBlue);
        QCOMPARE(replots.count(), 0);
        QTRY_COMPARE(replots.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(replots.count(), 1);
        QCOMPARE(series->count(), std::size_t(52));
        QCOMPARE(series->xValue(0), 0.5);
    }

    // A change asks for a frame once the event loop runs; a frame drawn at once in between has
    // shown the change, and the event loop draws nothing more.
    void aFrameDrawnAtOnceIsNotDrawnAgain_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"points", "wheel", "show everything"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void aFrameDrawnAtOnceIsNotDrawnAgain() {
        QFETCH(QString, change);
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        series->addPoint(1, 1, {}, clBlue);
        series->addPoint(2, 4, {}, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QCoreApplication::processEvents();
        QSignalSpy replots(&chart, &QCustomPlot::afterReplot);
        if (change == "points") {
            series->addPoint(3, 9, {}, clBlue);
        } else if (change == "wheel") {
            QWheelEvent wheel(QPointF(200, 120), chart.mapToGlobal(QPointF(200, 120)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(&chart, &wheel);
        } else {
            chart.restoreAutoRange();
        }
        chart.replot(QCustomPlot::rpImmediateRefresh);
        QCOMPARE(replots.count(), 1);
        const QCPRange shown = chart.xAxis->range();
        QTest::qWait(50);
        QCOMPARE(replots.count(), 1);
        QCOMPARE(chart.xAxis->range(), shown);
    }

    void legendOfSeveralSeriesNamesThem() {
        TChart chart;
        chart.resize(400, 250);
        auto* series1 = new TLineSeries(&chart, "Series1", clRed);
        new TLineSeries(&chart, "Series2", clGreen);
        new TLineSeries(&chart, "Series3", clYellow);
        for (int i = 1; i <= 80; ++i)
            series1->addPoint(i, 300 - i, {}, clBlue);
        chart.replot();
        const QList<chart::LegendRow> expected{
            {"Series1", clRed}, {"Series2", clGreen}, {"Series3", clYellow}};
        QCOMPARE(chart.legendRows(), expected);
    }

    void legendOfOneSeriesListsItsPoints() {
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series4", clRed);
        chart.replot();
        QVERIFY(chart.legendRows().isEmpty());
        QVERIFY(!chart.legend->visible()); // no empty frame before the first point
        series->addPoint(2, 5.5, {}, clGreen);
        series->addPoint(1, 3.25, {}, clRed);
        const model::RunPoint run[] = {{1.5, 1000}, {3, -2.125}};
        series->addPoints(run, clBlue);
        series->addPoint(2.5, 0.0004, "mark", clYellow);
        chart.replot();
        const QList<chart::LegendRow> expected{{"3.25", clRed},
                                               {"1000", clBlue},
                                               {"5.5", clGreen},
                                               {"0 mark", clYellow},
                                               {"-2.125", clBlue}};
        QCOMPARE(chart.legendRows(), expected);
        QVERIFY(chart.legend->visible());
    }

    // As many rows as fit, the last of them counting the points left out exactly when some are:
    // for fewer points than fit, as many, one more, and many more, at two heights.
    void legendShowsAsManyPointsAsFit_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("beyond"); // points beyond as many as rows fit
        for (const int height : {250, 500})
            for (const auto& [name, beyond] : {std::pair{"three fewer", -3},
                                               {"fits exactly", 0},
                                               {"one too many", 1},
                                               {"many too many", 150}})
                QTest::addRow("%d high, %s", height, name) << height << beyond;
    }
    void legendShowsAsManyPointsAsFit() {
        QFETCH(int, height);
        QFETCH(int, beyond);
        TChart chart;
        chart.resize(400, height);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto* series = new TLineSeries(&chart, "Series5", clRed);
        // How many rows fit: those of a legend far too long.
        for (int i = 1; i <= 300; ++i)
            series->addPoint(i, i, {}, clGreen);
        chart.replot();
        const qsizetype fit = chart.legendRows().size();
        QVERIFY2(fit > 3 && fit < 300, qPrintable(QString::number(fit)));
        series->clear();
        const int count = static_cast<int>(fit) + beyond;
        for (int i = 1; i <= count; ++i)
            series->addPoint(i, i, {}, i % 2 ? clGreen : clBlue);
        chart.replot();
        const QList<chart::LegendRow> rows = chart.legendRows();
        QCOMPARE(rows.size(), std::min<qsizetype>(fit, count));
        const qsizetype points = beyond > 0 ? fit - 1 : count;
        for (qsizetype i = 0; i < points; ++i)
            QCOMPARE(rows[i], (chart::LegendRow{QString::number(i + 1),
                                                series->color(static_cast<std::size_t>(i))}));
        if (beyond > 0)
            QCOMPARE(rows.back(),
                     (chart::LegendRow{QStringLiteral("… %1 more").arg(beyond + 1), 0, true}));
        // Every row fits inside the chart, and one more would not.
        if (beyond >= 0) {
            const QRect last = chart.legend->item(static_cast<int>(rows.size()) - 1)->outerRect();
            QVERIFY(last.bottom() < height);
            QVERIFY(last.bottom() + chart.legend->rowSpacing() + last.height() +
                        chart.legend->margins().bottom() >=
                    height);
        }
        // The count follows points appended after the last; the rows before it stay.
        series->addPoint(count + 1, 0, {}, clRed);
        chart.replot();
        const QList<chart::LegendRow> after = chart.legendRows();
        QCOMPARE(after.size(), std::min<qsizetype>(fit, count + 1));
        QCOMPARE(after.back().rest, beyond >= 0);
        if (beyond >= 0)
            QCOMPARE(after.back().text, QStringLiteral("… %1 more").arg(beyond + 2));
        QCOMPARE(after.mid(0, after.size() - 1), rows.mid(0, after.size() - 1));
    }

    // Series that do not all fit: the last row says how many more there are.
    void legendOfMoreSeriesThanFit() {
        TChart chart;
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        new TLineSeries(&chart, "Series1", clRed);
        new TLineSeries(&chart, "Series2", clGreen);
        new TLineSeries(&chart, "Series3", clYellow);
        QList<chart::LegendRow> rows;
        for (int height = 250; height > 20 && rows.size() != 2; --height) {
            chart.resize(400, height);
            chart.replot();
            rows = chart.legendRows();
        }
        QCOMPARE(rows, (QList<chart::LegendRow>{{"Series1", clRed}, {"… 2 more", 0, true}}));
    }

    // A full legend of points keeps its rows while points come after the last, and shows the
    // new first points once a run lands before them, also in a zoomed view, which does not
    // look at the points to fit the axes.
    void legendOfPointsFollowsARunLandingInFront_data() {
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("automatic range") << false;
        QTest::newRow("zoomed") << true;
    }
    void legendOfPointsFollowsARunLandingInFront() {
        QFETCH(bool, zoomed);
        TChart chart;
        chart.resize(400, 250);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto* series = new TLineSeries(&chart, "Series4", clRed);
        std::vector<model::RunPoint> first;
        for (int i = 1; i <= 40; ++i)
            first.push_back({static_cast<double>(i), static_cast<double>(i)});
        series->addPoints(first, clGreen);
        chart.replot();
        if (zoomed) {
            const QRect area = chart.axisRect()->rect();
            drag(&chart, Qt::LeftButton, area.topLeft() + QPoint(10, 10),
                 area.center() + QPoint(10, 10));
            QVERIFY(!chart.isAutoRange());
        }
        const QList<chart::LegendRow> full = chart.legendRows();
        QVERIFY(full.size() > 3 && full.size() < 40);
        const auto rest = [](qsizetype left) {
            return chart::LegendRow{QStringLiteral("… %1 more").arg(left), 0, true};
        };
        QCOMPARE(full.back(), rest(40 - (full.size() - 1)));
        const model::RunPoint after[] = {{41, 7}, {42, 8}};
        series->addPoints(after, clBlue);
        chart.replot();
        QList<chart::LegendRow> expected = full;
        expected.back() = rest(42 - (full.size() - 1));
        QCOMPARE(chart.legendRows(), expected);
        const model::RunPoint before[] = {{0.5, 99}, {43, 9}};
        series->addPoints(before, clYellow);
        chart.replot();
        expected.prepend({"99", clYellow});
        expected.removeLast();
        expected.removeLast();
        expected.append(rest(44 - (full.size() - 1)));
        QCOMPARE(chart.legendRows(), expected);
    }

    // Nothing but the locale changes: the next frame writes the legend in the new one.
    void legendFollowsTheLocale() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series4", clRed);
        series->addPoint(1, 1234.5, {}, clGreen);
        series->addPoint(2, -0.25, {}, clBlue);
        chart.replot();
        chart.replot();
        QCOMPARE(chart.legendRows(),
                 (QList<chart::LegendRow>{{"1,234.5", clGreen}, {"-0.25", clBlue}}));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        chart.replot();
        QCOMPARE(chart.legendRows(),
                 (QList<chart::LegendRow>{{"1.234,5", clGreen}, {"-0,25", clBlue}}));
    }

    // The title and the legend's rows, copied from their images on screen, show the pixels that
    // drawing them gives: in light and dark themes, at both scales, with halos around
    // hard-to-read colours, and again after they move, the caption changes, the chart widens by
    // even and odd steps, the rows change colour in place, the theme changes under what was
    // drawn, and the chart gets too narrow for its caption.
    void copiedPartsShowAsDrawn_data() {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<bool>("darkFirst");
        for (const int ratio : {1, 2})
            for (const bool dark : {false, true})
                QTest::addRow("x%d %s first", ratio, dark ? "dark" : "light") << ratio << dark;
    }
    void copiedPartsShowAsDrawn() {
        QFETCH(int, ratio);
        QFETCH(bool, darkFirst);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Text, Qt::white);
        // The same points and texts in one of two sets of colours.
        const auto addPoints = [](TChart& chart, int colouring) {
            const TColor colours[] = {clRed, clYellow, clBlue, clGreen, clYellow, clRed};
            if (chart.seriesCount() == 0)
                new TLineSeries(&chart, "Series4", clRed);
            TLineSeries* series = chart.series(0);
            series->clear();
            for (int i = 0; i < 6; ++i)
                series->addPoint(i + 1, 1000.0 / (i + 1), i == 3 ? "mark" : "",
                                 colours[(i + colouring) % 6]);
        };
        const auto fill = [&](TChart& chart) {
            addPoints(chart, 0);
            // Shown, so that a resize lays the chart out at once.
            chart.resize(400, 250);
            chart.show();
            return QTest::qWaitForWindowExposed(&chart);
        };
        TChart chart;
        QVERIFY(fill(chart));
        const QPalette light = chart.palette();
        const struct {
            bool dark;
            int width;
            const char* caption;
            int colouring;
        } steps[] = {{darkFirst, 400, "Общее", 0},
                     {darkFirst, 437, "Общее", 0},
                     {darkFirst, 437, "Растворимых веществ", 0},
                     {darkFirst, 447, "Растворимых веществ", 0},
                     {darkFirst, 457, "Растворимых веществ", 0},
                     {darkFirst, 458, "Растворимых веществ", 0},
                     {darkFirst, 459, "Растворимых веществ", 0},
                     {darkFirst, 460, "Растворимых веществ", 0},
                     {darkFirst, 461, "Растворимых веществ", 0},
                     {darkFirst, 437, "Растворимых веществ", 1},
                     {!darkFirst, 437, "Растворимых веществ", 1},
                     {!darkFirst, 150, "Растворимых веществ", 1}};
        int colouring = 0;
        const auto apply = [&](TChart& c, const auto& step) {
            if (&c != &chart || step.colouring != colouring) {
                addPoints(c, step.colouring);
                if (&c == &chart)
                    colouring = step.colouring;
            }
            c.setPalette(step.dark ? dark : light);
            c.setTitleText(QString::fromUtf8(step.caption));
            c.resize(step.width, 250);
            c.replot();
        };
        for (const auto& step : steps) {
            apply(chart, step);
            // Copying gives what drawing gives, here drawn onto a pixmap, which is never copied.
            const auto render = [&](QPaintDevice& device) {
                QCPPainter painter(&device);
                chart.toPainter(&painter, step.width, 250);
            };
            QImage copied(QSize(step.width, 250) * ratio, QImage::Format_ARGB32_Premultiplied);
            copied.setDevicePixelRatio(ratio);
            QPixmap drawn(QSize(step.width, 250) * ratio);
            drawn.setDevicePixelRatio(ratio);
            render(drawn);
            render(copied);
            QVERIFY(!chart.legendRows().isEmpty());
            QCOMPARE(copied, drawn.toImage().convertToFormat(copied.format()));
            // And on screen, after the change, as a chart that was that way from the start.
            TChart fresh;
            QVERIFY(fill(fresh));
            apply(fresh, step);
            QCOMPARE(chart.grab().toImage(), fresh.grab().toImage());
        }
        // A change first drawn into an export, where nothing is copied, then shown on screen.
        const auto& last = steps[10];
        apply(chart, last);
        chart.setTitleText(QStringLiteral("Общее"));
        QPixmap exported(QSize(last.width, 250));
        QCPPainter exporting(&exported);
        chart.toPainter(&exporting, last.width, 250);
        exporting.end();
        chart.replot();
        TChart fresh;
        QVERIFY(fill(fresh));
        apply(fresh, last);
        fresh.setTitleText(QStringLiteral("Общее"));
        fresh.replot();
        QCOMPARE(chart.grab().toImage(), fresh.grab().toImage());
    }

    // A legend with more rows than fit lets its last row run past its frame, at some heights by
    // more than a gap: copied or drawn, the legend shows the same pixels at every height.
    void legendPastItsFrameShowsAsDrawn_data() {
        QTest::addColumn<int>("ratio");
        QTest::newRow("x1") << 1;
        QTest::newRow("x2") << 2;
    }
    void legendPastItsFrameShowsAsDrawn() {
        QFETCH(int, ratio);
        TChart chart;
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        for (int i = 0; i < 40; ++i)
            series->addPoint(i + 1, 100.0 - i, "", i % 3 == 0 ? clYellow : clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        int pastFrame = 0;
        for (int height = 150; height <= 300; height += 5) {
            chart.resize(400, height);
            chart.replot();
            const QCPAbstractLegendItem* last = chart.legend->item(chart.legend->itemCount() - 1);
            if (last->outerRect().bottom() > chart.legend->outerRect().bottom())
                ++pastFrame;
            const auto render = [&](QPaintDevice& device) {
                QCPPainter painter(&device);
                chart.toPainter(&painter, 400, height);
            };
            QImage copied(QSize(400, height) * ratio, QImage::Format_ARGB32_Premultiplied);
            copied.setDevicePixelRatio(ratio);
            QPixmap drawn(QSize(400, height) * ratio);
            drawn.setDevicePixelRatio(ratio);
            render(drawn);
            render(copied);
            QVERIFY2(copied == drawn.toImage().convertToFormat(copied.format()),
                     qPrintable(QStringLiteral("height %1").arg(height)));
        }
        QVERIFY(pastFrame > 0);
    }

    // A vertex's pixel comes out where the library's axis puts the value, and a pixel stands for
    // the value the library's axis says: for both orientations, wide and narrow ranges far from
    // zero, either direction, the range's ends, values far outside it and values that are no
    // number. Bit for bit on a linear axis; on a logarithmic one, which the chart's axes hold in
    // decades, to a billionth of a pixel, where the library computes other logarithms.
    void axisMappingAsTheAxisPutsIt_data() {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("logarithmic");
        QTest::newRow("unit") << 0.0 << 1.0 << false << false;
        QTest::newRow("ten million steps") << 1.0 << 1e7 << false << false;
        QTest::newRow("negative loads") << -300.5 << -1e-3 << false << false;
        QTest::newRow("narrow, far from zero") << 1e9 << 1e9 + 1e-3 << false << false;
        QTest::newRow("tiny") << 1e-12 << 3e-12 << false << false;
        QTest::newRow("reversed") << 0.0 << 100.0 << true << false;
        QTest::newRow("reversed, far from zero") << -5e8 << -4e8 << true << false;
        QTest::newRow("log, start-up loads") << 0.5 << 300.0 << false << true;
        QTest::newRow("log, within a decade") << 1431655764.0 << 1431655765.0 << false << true;
        QTest::newRow("log, many decades") << 1e-100 << 1e100 << false << true;
        QTest::newRow("log, reversed") << 1e-3 << 1e5 << true << true;
    }
    void axisMappingAsTheAxisPutsIt() {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(bool, reversed);
        QFETCH(bool, logarithmic);
        QCustomPlot plot;
        plot.resize(437, 263);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
            if (logarithmic)
                axis->setScaleType(QCPAxis::stLogarithmic);
            axis->setRange(lower, upper);
            axis->setRangeReversed(reversed);
            QCOMPARE(axis->range().lower, lower);
        }
        plot.replot();
        std::mt19937_64 random(20261222);
        std::vector<double> values{lower,
                                   upper,
                                   (lower + upper) / 2,
                                   0.0,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
        if (logarithmic) {
            // Spread over the decades around the range.
            const double a = std::log10(lower);
            const double b = std::log10(upper);
            std::uniform_real_distribution<double> around(a - 2 * (b - a), b + 2 * (b - a));
            for (int i = 0; i < 2000; ++i)
                values.push_back(std::pow(10.0, around(random)));
            values.push_back(-1);
        } else {
            const double size = upper - lower;
            std::uniform_real_distribution<double> around(lower - 2 * size, upper + 2 * size);
            for (int i = 0; i < 2000; ++i)
                values.push_back(around(random));
        }
        const chart::AxisScale scale =
            logarithmic ? chart::AxisScale::logarithmicFrom(lower) : chart::AxisScale();
        for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
            // The library's logarithmic axis as the chart holds one: linear in decades.
            QCPAxis linear(axis->axisRect(), axis->axisType());
            linear.setRange(scale.toUnits(lower), scale.toUnits(upper));
            linear.setRangeReversed(reversed);
            const chart::AxisMapping::Axis mapping = chart::mappingOf(linear, scale);
            for (const double value : values) {
                const double expected = axis->coordToPixel(value);
                const double got = mapping.pixel(value);
                const QString what = QString::number(value, 'g', 17);
                if (std::isnan(expected) || (logarithmic && !(value > 0))) {
                    // Nothing a logarithmic axis could place is drawn.
                    QVERIFY2(!std::isfinite(got), qPrintable(what));
                    continue;
                }
                if (logarithmic) {
                    if (std::isfinite(expected))
                        QVERIFY2(std::abs(got - expected) <=
                                     1e-9 * std::max(1.0, std::abs(expected)),
                                 qPrintable(what));
                    continue;
                }
#ifdef __FP_FAST_FMA
                // Where the processor fuses a multiply and an add, the library may have been
                // built to, which moves a result by a rounding.
                QVERIFY2(got == expected ||
                             std::abs(got - expected) <= 1e-9 * std::max(1.0, std::abs(expected)),
                         qPrintable(what));
#else
                QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0, qPrintable(what));
#endif
            }
            // Many points at once give the very pixels one at a time gives, either way round.
            QCPAxis other(plot.yAxis->axisRect(), plot.yAxis->axisType());
            other.setRange(scale.toUnits(lower), scale.toUnits(upper));
            other.setRangeReversed(!reversed);
            for (const bool keyAcross : {true, false}) {
                const chart::AxisMapping both(mapping, chart::mappingOf(other, scale), keyAcross);
                std::vector<QPointF> bulk(values.size());
                const auto x = [&](std::size_t i) { return values[i]; };
                const auto y = [&](std::size_t i) { return values[values.size() - 1 - i]; };
                both.pixels(values.size(), x, y, bulk.data());
                for (std::size_t i = 0; i < values.size(); ++i) {
                    const QPointF one = both.pixel(x(i), y(i));
                    QVERIFY(std::memcmp(&one, &bulk[i], sizeof one) == 0 ||
                            (std::isnan(one.x()) || std::isnan(one.y())));
                }
            }
            // And back, from pixels to values.
            for (double pixel = -50; pixel <= 500; pixel += 0.75) {
                const double expected = axis->pixelToCoord(pixel);
                const double got = mapping.value(pixel);
                if (logarithmic)
                    QVERIFY(std::abs(got - expected) <= 1e-9 * std::abs(expected));
                else
                    QCOMPARE(got, expected);
            }
        }
    }

    // The title takes the room the library's own text element would take, for any text, font
    // and margins, also after it changes.
    void titleMeasuresAsTheLibrarysElement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("caption") << "Общее" << 9 << false << QMargins(2, 2, 2, 2);
        QTest::newRow("empty") << "" << 9 << false << QMargins(0, 0, 0, 0);
        QTest::newRow("two lines") << "Взвешенных\nчастиц" << 12 << true << QMargins(1, 5, 3, 7);
        QTest::newRow("large") << "TChart" << 30 << false << QMargins(4, 0, 4, 0);
    }
    void titleMeasuresAsTheLibrarysElement() {
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        QFETCH(QMargins, margins);
        TChart chart;
        chart.resize(400, 250);
        chart.replot();
        auto* title = dynamic_cast<chart::ChartTitle*>(chart.plotLayout()->element(0, 0));
        QVERIFY(title != nullptr);
        QCustomPlot plain;
        QCPTextElement library(&plain);
        const auto hints = [](const QCPLayoutElement& e) {
            return std::pair(e.minimumOuterSizeHint(), e.maximumOuterSizeHint());
        };
        // Measured once before the change, so that a stale measure would show.
        (void)hints(*title);
        QFont font = chart.font();
        font.setPointSize(pointSize);
        font.setBold(bold);
        title->setText(text);
        title->setFont(font);
        title->setMargins(margins);
        library.setText(text);
        library.setFont(font);
        library.setMargins(margins);
        QCOMPARE(hints(*title), hints(library));
        chart.replot();
        QCOMPARE(title->outerRect().height(), hints(library).first.height());
    }

    void segmentsTakeTheColourOfThePointTheyEndAt_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("few points") << 4;
        QTest::newRow("dense, reduced to pixel columns") << 300'001;
    }

    void segmentsTakeTheColourOfThePointTheyEndAt() {
        // Three stretches rising, falling and rising again, each ending in one colour; the first
        // point's own colour shows nowhere.
        QFETCH(int, points);
        const int per = (points - 1) / 3;
        const TColor colours[] = {clRed, clGreen, clBlue};
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series1", clYellow);
        std::vector<model::RunPoint> stretch;
        series->addPoint(0, 0, {}, clYellow);
        for (int s = 0; s < 3; ++s) {
            stretch.clear();
            for (int i = 1; i <= per; ++i) {
                const double t = static_cast<double>(i) / per;
                stretch.push_back({s + t, s % 2 == 0 ? t : 1 - t});
            }
            series->addPoints(stretch, colours[s]);
        }
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        const QImage image = chart.grab().toImage();
        for (int s = 0; s < 3; ++s) {
            const QPointF mid(chart.xAxis->coordToPixel(s + 0.5), chart.yAxis->coordToPixel(0.5));
            QVERIFY2(pixelsNear(image, mid, colours[s]) > 0, qPrintable(QString::number(s)));
            QCOMPARE(pixelsNear(image, mid, colours[(s + 1) % 3]), 0);
            QCOMPARE(pixelsNear(image, mid, colours[(s + 2) % 3]), 0);
            QCOMPARE(pixelsNear(image, mid, clYellow), 0);
        }
        QVERIFY(chart.plottable(0).drawnPoints().size() <= 4 * 400 + 2);
    }

    void dragsZoomScrollAndRestore() {
        TChart chart;
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        for (int i = 0; i <= 10; ++i)
            series->addPoint(i, i % 3, {}, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        const QCPRange autoX = chart.xAxis->range();
        const QCPRange autoY = chart.yAxis->range();
        QCOMPARE(autoX.lower, 0.0);
        QCOMPARE(autoX.upper, 10.0);

        const QRect area = chart.axisRect()->rect();
        const QPoint from = area.topLeft() + QPoint(40, 30);
        const QPoint to = from + QPoint(120, 80);

        // A click is no drag.
        drag(&chart, Qt::LeftButton, from, from);
        QVERIFY(chart.isAutoRange());

        // Down and to the right: into the rectangle.
        const double x0 = chart.xAxis->pixelToCoord(from.x());
        const double x1 = chart.xAxis->pixelToCoord(to.x());
        const double y0 = chart.yAxis->pixelToCoord(to.y());
        const double y1 = chart.yAxis->pixelToCoord(from.y());
        drag(&chart, Qt::LeftButton, from, to);
        compareRange(chart.xAxis->range(), x0, x1, "zoomed x");
        compareRange(chart.yAxis->range(), y0, y1, "zoomed y");
        QVERIFY(!chart.isAutoRange());
        chart.replot();
        compareRange(chart.xAxis->range(), x0, x1, "zoomed x after a redraw");

        // Right drag: the data follows the mouse, the ranges keep their size.
        const QPoint shift(-50, 30);
        const double dx =
            chart.xAxis->pixelToCoord(to.x()) - chart.xAxis->pixelToCoord(to.x() + shift.x());
        const double dy =
            chart.yAxis->pixelToCoord(to.y()) - chart.yAxis->pixelToCoord(to.y() + shift.y());
        drag(&chart, Qt::RightButton, to, to + shift);
        compareRange(chart.xAxis->range(), x0 + dx, x1 + dx, "scrolled x");
        compareRange(chart.yAxis->range(), y0 + dy, y1 + dy, "scrolled y");
        QVERIFY(dx > 0 && dy > 0);

        // New points do not undo the user's view.
        series->addPoint(20, 50, {}, clBlue);
        chart.replot();
        compareRange(chart.xAxis->range(), x0 + dx, x1 + dx, "scrolled x after new points");

        // Up and to the left: back to the automatic range, which now takes in the new point.
        drag(&chart, Qt::LeftButton, to, from);
        QVERIFY(chart.isAutoRange());
        chart.replot();
        compareRange(chart.xAxis->range(), 0, 20, "restored x");
        compareRange(chart.yAxis->range(), 0, 50, "restored y");
        QCOMPARE(autoY.lower, 0.0);
    }

    // On a dense chart, zoomed and not: the read-out names what searching every point in reach
    // names, for seeded positions on and off the curve.
    void hoverReadOutMatchesTheFullSearch() {
        TChart chart;
        chart.resize(500, 300);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        std::mt19937 random(17);
        std::normal_distribution<double> noise(0, 2);
        std::vector<model::RunPoint> points(200'000);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {static_cast<double>(i), 100 * std::exp(-1e-5 * i) + noise(random)};
        series->addPoints(points, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        for (const double zoom : {1.0, 0.01}) {
            if (zoom < 1) {
                // Zoomed by the user, so that the chart keeps the range it is given.
                QWheelEvent wheel(QPointF(250, 150), chart.mapToGlobal(QPointF(250, 150)), QPoint(),
                                  QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QCoreApplication::sendEvent(&chart, &wheel);
                QVERIFY(!chart.isAutoRange());
                chart.xAxis->setRange(50'000, 50'000 + 200'000 * zoom);
            }
            chart.replot();
            const chart::AxisMapping& mapping = chart.mapping();
            const chart::SeriesPoints list = series->data().list();
            const QRect area = chart.axisRect()->rect();
            int readOut = 0;
            // The points in view.
            const std::size_t first = zoom < 1 ? 50'000 : 0;
            const std::size_t inView = zoom < 1 ? 2'000 : points.size();
            for (int trial = 0; trial < 200; ++trial) {
                const std::size_t i = first + random() % inView;
                const QPointF pos = trial % 4 == 0
                                        ? QPointF(area.left() + random() % area.width(),
                                                  area.top() + random() % area.height())
                                        : mapping.pixel(points[i].x, points[i].y) +
                                              QPointF(random() % 13 - 6.0, random() % 13 - 6.0);
                const double k0 = mapping.keyAt(pos - QPointF(6, 0));
                const double k1 = mapping.keyAt(pos + QPointF(6, 0));
                const std::size_t lo = series->data().lowerBound(k0);
                const std::size_t hi = series->data().upperBound(k1);
                const auto expected = chart::nearest_point::byScan(
                    list, mapping, pos, lo > 0 ? lo - 1 : 0, std::min(series->count(), hi + 1), 6);
                const auto actual = chart::nearest_point::near(list, mapping, pos, 6);
                QCOMPARE(actual.has_value(), expected.has_value());
                QCOMPARE(chart.toolTipAt(pos.toPoint()).isEmpty(),
                         !chart::nearest_point::near(list, mapping, QPointF(pos.toPoint()), 6));
                if (expected) {
                    QCOMPARE(actual->index, expected->index);
                    QCOMPARE(actual->distance, expected->distance);
                    ++readOut;
                }
            }
            QVERIFY(readOut > 100);
        }
    }

    void toolTipNamesTheNearestPointOfACurve() {
        TChart chart;
        chart.setCaption(QStringLiteral("Общее"));
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        series->addPoint(1, 1, {}, clBlue);
        series->addPoint(2, 5.5, {}, clBlue);
        series->addPoint(3, 2, {}, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        auto pixel = [&](double x, double y) {
            return QPointF(chart.xAxis->coordToPixel(x), chart.yAxis->coordToPixel(y));
        };
        QCOMPARE(chart.toolTipAt((pixel(2, 5.5) + QPointF(2, 1)).toPoint()),
                 QStringLiteral("Общее, Series1\nStep 2\nLoad 5.5"));
        // On the line between the first two points, nearer the first.
        QCOMPARE(chart.toolTipAt((pixel(1, 1) * 0.7 + pixel(2, 5.5) * 0.3).toPoint()),
                 QStringLiteral("Общее, Series1\nStep 1\nLoad 1"));
        QCOMPARE(chart.toolTipAt(pixel(1, 5.5).toPoint()), QString());
    }

    void toolTipNamesTheRunOfThePoint_data() {
        QTest::addColumn<QString>("caption");
        // Which runs the chart's lookup names: none (no lookup), or those up to this number.
        QTest::addColumn<int>("named");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("load");
        QTest::addColumn<QString>("text");
        // Run 7 adds steps 1 to 3; run 8 then adds steps 2 and 3, after run 7's of the same step.
        QTest::newRow("no lookup")
            << "Общее" << -1 << 2.0 << 5.5 << "Общее, Series1\nStep 2\nLoad 5.5";
        QTest::newRow("first run")
            << "Общее" << 8 << 2.0 << 5.5 << "Общее, Series1 · run 7: N 1, D 7\nStep 2\nLoad 5.5";
        QTest::newRow("second run, same step")
            << "Общее" << 8 << 2.0 << 3.0 << "Общее, Series1 · run 8: N 1, D 8\nStep 2\nLoad 3";
        QTest::newRow("no caption")
            << "" << 8 << 3.0 << 0.5 << "Series1 · run 8: N 1, D 8\nStep 3\nLoad 0.5";
        QTest::newRow("a run the lookup does not know")
            << "Общее" << 7 << 3.0 << 0.5 << "Общее, Series1\nStep 3\nLoad 0.5";
        QTest::newRow("a point added before any run")
            << "Общее" << 8 << 4.0 << 6.0 << "Общее, Series1\nStep 4\nLoad 6";
    }

    void toolTipNamesTheRunOfThePoint() {
        QFETCH(QString, caption);
        QFETCH(int, named);
        QFETCH(double, step);
        QFETCH(double, load);
        QFETCH(QString, text);
        TChart chart;
        chart.setCaption(caption);
        chart.resize(400, 250);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        series->addPoint(4, 6, {}, clBlue);
        const std::vector<model::RunPoint> first{{1, 1}, {2, 5.5}, {3, 2}};
        const std::vector<model::RunPoint> second{{2, 3}, {3, 0.5}};
        series->startRun(7);
        series->addPoints(first, clBlue);
        series->startRun(8);
        series->addPoints(second, clBlue);
        std::vector<std::uint64_t> asked;
        if (named >= 0)
            chart.setRunText([&asked, named](std::uint64_t run) {
                asked.push_back(run);
                return run != 0 && run <= static_cast<std::uint64_t>(named)
                           ? QStringLiteral("run %1: N 1, D %1").arg(run)
                           : QString();
            });
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        const QPoint at =
            QPointF(chart.xAxis->coordToPixel(step), chart.yAxis->coordToPixel(load)).toPoint();
        QCOMPARE(chart.toolTipAt(at), text);
        // The lookup is asked about the point's run alone.
        if (named >= 0)
            QCOMPARE(asked.size(), 1u);
    }

    void selectedRunsStandOutOverTheFadedLine_data() {
        QTest::addColumn<std::vector<std::uint64_t>>("selected");
        QTest::newRow("the second run") << std::vector<std::uint64_t>{2};
        QTest::newRow("the first and the third") << std::vector<std::uint64_t>{1, 3};
        QTest::newRow("a run without points here") << std::vector<std::uint64_t>{9};
    }

    // While runs stand out, the plot is the saw-tooth of all runs in faded colours, with each of
    // those runs drawn as a polyline through its own points over it, each segment in the colour
    // of the point it ends at; with none, the plot is as before.
    void selectedRunsStandOutOverTheFadedLine() {
        QFETCH(std::vector<std::uint64_t>, selected);
        // Three runs over the same steps, the second in two colours.
        const std::vector<std::vector<model::RunPoint>> runs{
            {{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}},
            {{1, 9}, {2, 6}, {3, 5}, {4, 3}},
            {{1, 3}, {2, 2.5}, {3, 9}, {4, 8}, {5, 6}, {6, 1}}};
        const std::vector<TColor> colours{clBlue, clGreen, clRed};
        const auto colourOf = [&](std::size_t r, std::size_t k) {
            return r == 1 && k >= 2 ? clYellow : colours[r];
        };
        auto shown = [](TChart& chart) {
            chart.resize(320, 220);
            chart.show();
            if (!QTest::qWaitForWindowExposed(&chart))
                qFatal("the chart did not show");
            chart.replot();
            // Inside the axes and their ticks, which are drawn over the lines.
            return chart.grab().toImage().copy(chart.axisRect()->rect().adjusted(6, 0, 0, -6));
        };

        TChart chart;
        fillRuns(*new TLineSeries(&chart, "Series1", clRed), runs, colourOf);
        const QImage plain = shown(chart);
        chart.setSelectedRuns(selected);
        const QImage standingOut = shown(chart);

        // The same points in faded colours, and the runs standing out drawn over them by hand.
        const QColor background = chart.style().background();
        const auto fadedOf = [&](std::size_t r, std::size_t k) {
            const QColor c =
                chart::ChartStyle::faded(chart::ChartStyle::toQColor(colourOf(r, k)), background);
            return static_cast<TColor>(c.rgb() & 0xFFFFFFu);
        };
        TChart faded;
        fillRuns(*new TLineSeries(&faded, "Series1", clRed), runs, fadedOf);
        const QImage fadedPlot = shown(faded);
        QImage expected = faded.grab().toImage();
        QCOMPARE(faded.axisRect()->rect(), chart.axisRect()->rect());
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setClipRect(chart.axisRect()->rect().adjusted(6, 0, 0, -6));
            for (const std::uint64_t run : selected) {
                if (run > runs.size())
                    continue;
                // A polyline for each stretch of segments of one colour.
                const auto& points = runs[run - 1];
                std::vector<QPointF> line;
                TColor colour = colourOf(run - 1, 1);
                auto flush = [&] {
                    QPen pen(chart::ChartStyle::toQColor(colour), 1);
                    pen.setCosmetic(true);
                    painter.setPen(pen);
                    painter.drawPolyline(line.data(), static_cast<int>(line.size()));
                };
                for (std::size_t k = 0; k < points.size(); ++k) {
                    const QPointF at = chart.mapping().pixel(points[k].x, points[k].y);
                    if (k > 0 && colourOf(run - 1, k) != colour) {
                        flush();
                        line.erase(line.begin(), line.end() - 1);
                        colour = colourOf(run - 1, k);
                    }
                    line.push_back(at);
                }
                flush();
            }
        }
        expected = expected.copy(chart.axisRect()->rect().adjusted(6, 0, 0, -6));
        QCOMPARE(standingOut.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        // Any selection changes the picture: at least the other runs fade.
        QVERIFY(standingOut != plain);
        QVERIFY(fadedPlot != plain);

        chart.setSelectedRuns({});
        QCOMPARE(shown(chart), plain);
    }

    void runsApartAreEachTheirOwnCurve_data() {
        QTest::addColumn<std::vector<std::vector<model::RunPoint>>>("runs");
        QTest::addColumn<std::vector<std::uint64_t>>("hidden");
        QTest::newRow("one run")
            << std::vector<std::vector<model::RunPoint>>{{{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}}}
            << std::vector<std::uint64_t>{};
        QTest::newRow("two runs")
            << std::vector<std::vector<model::RunPoint>>{{{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}},
                                                         {{1, 9}, {2, 6}, {3, 5}, {4, 3}, {5, 1}}}
            << std::vector<std::uint64_t>{};
        // The third stops early, as a cancelled run does.
        const std::vector<std::vector<model::RunPoint>> three{
            {{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}, {6, 1}},
            {{1, 9}, {2, 6}, {3, 5}, {4, 3}, {5, 2.5}},
            {{1, 3}, {2, 2.5}, {3, 9}}};
        QTest::newRow("three interleaved runs, one cut short")
            << three << std::vector<std::uint64_t>{};
        QTest::newRow("three runs, the second hidden") << three << std::vector<std::uint64_t>{2};
        // From the same first step, the runs' steps part: the second at its second point, the
        // third at its fourth, after those it shares with the first.
        QTest::newRow("three runs whose steps part")
            << std::vector<
                   std::vector<model::RunPoint>>{{{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}, {6, 1}},
                                                 {{1, 9}, {2.5, 6}, {3.5, 5}, {4.5, 3}},
                                                 {{1, 3}, {2, 2.5}, {3, 9}, {5.5, 8}, {6, 6}}}
            << std::vector<std::uint64_t>{};
    }

    // Runs apart, the plot is each run drawn as a polyline through its own points, in its
    // lightness, each segment in the colour of the point it ends at; a hidden run is not drawn.
    void runsApartAreEachTheirOwnCurve() {
        QFETCH(std::vector<std::vector<model::RunPoint>>, runs);
        QFETCH(std::vector<std::uint64_t>, hidden);
        const auto colourOf = [](std::size_t r, std::size_t k) {
            return r == 1 && k >= 2 ? clYellow : r == 2 ? clGreen : clRed;
        };
        TChart chart;
        fillRuns(*new TLineSeries(&chart, "Series1", clRed), runs, colourOf);
        const QImage interleaved = plotOf(chart);
        chart.setRunsApart(true);
        chart.setHiddenRuns(hidden);
        const QImage apart = plotOf(chart);

        // The same chart with no run drawn, and each run's polyline drawn over it by hand.
        QImage expected = withoutRuns(chart, runs.size(), [&](TChart& blank) {
            fillRuns(*new TLineSeries(&blank, "Series1", clRed), runs, colourOf);
        });
        QVERIFY(!expected.isNull());
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (!std::binary_search(hidden.begin(), hidden.end(), r + 1))
                drawRunByHand(expected, chart, runs[r], [&](std::size_t k) {
                    return chart::ChartStyle::runShade(chart::ChartStyle::toQColor(colourOf(r, k)),
                                                       r + 1);
                });
        QCOMPARE(apart.convertToFormat(QImage::Format_RGB32),
                 plotArea(expected, chart).convertToFormat(QImage::Format_RGB32));
        // With runs sharing steps, runs apart are not the saw-tooth.
        if (runs.size() > 1)
            QVERIFY(apart != interleaved);
        // The runs' own lightnesses differ.
        QVERIFY(chart::ChartStyle::runShade(Qt::red, 2) != QColor(Qt::red));
        QCOMPARE(chart::ChartStyle::runShade(Qt::red, 1), QColor(Qt::red));

        chart.setHiddenRuns({});
        chart.setRunsApart(false);
        QCOMPARE(plotOf(chart), interleaved);
    }

    void manyLongRunsApartAreTheirPicksDrawnInOrder_data() {
        QTest::addColumn<int>("series");
        QTest::addColumn<std::vector<std::uint64_t>>("hidden");
        QTest::addColumn<std::vector<std::uint64_t>>("selected");
        using Numbers = std::vector<std::uint64_t>;
        for (const int series : {1, 3}) {
            const std::string in = series == 1 ? "" : ", in three series";
            QTest::newRow(("forty runs" + in).c_str()) << series << Numbers{} << Numbers{};
            QTest::newRow(("forty runs, two hidden" + in).c_str())
                << series << Numbers{3, 27} << Numbers{};
            QTest::newRow(("forty runs, three selected" + in).c_str())
                << series << Numbers{} << Numbers{2, 20, 39};
        }
    }

    // Enough long runs apart that the chart draws them on several threads, those of its series
    // in one pass: the plot is still each series' runs' picks drawn one after another, the faded
    // ones first, by a plain painter.
    void manyLongRunsApartAreTheirPicksDrawnInOrder() {
        QFETCH(int, series);
        QFETCH(std::vector<std::uint64_t>, hidden);
        QFETCH(std::vector<std::uint64_t>, selected);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(0, 6);
        std::vector<std::vector<model::RunPoint>> runs(40);
        for (std::size_t r = 0; r < runs.size(); ++r)
            for (std::size_t k = 0; k < 2000; ++k)
                runs[r].push_back(
                    {static_cast<double>(k + 1),
                     (20 + static_cast<double>(r)) * std::exp(-static_cast<double>(k) / 900.0) +
                         noise(random)});
        // Each series its colour; every fifth run changes colour halfway, so that some lines are
        // drawn in stretches.
        const std::vector<TColor> colours{clRed, clBlue, clYellow};
        const auto fill = [&](TChart& chart) {
            for (int s = 0; s < series; ++s) {
                std::vector<std::vector<model::RunPoint>> lower = runs;
                for (auto& run : lower)
                    for (model::RunPoint& p : run)
                        p.y -= 4 * s;
                fillRuns(*new TLineSeries(&chart, QStringLiteral("Series%1").arg(s + 1), clRed),
                         lower, [&colours, s](std::size_t r, std::size_t k) {
                             return r % 5 == 0 && k >= 1000 ? clGreen
                                                            : colours[static_cast<std::size_t>(s)];
                         });
            }
        };
        TChart chart;
        fill(chart);
        chart.setRunsApart(true);
        chart.setHiddenRuns(hidden);
        chart.setSelectedRuns(selected);
        const QImage apart = plotOf(chart);

        QImage expected = withoutRuns(chart, runs.size(), fill);
        QVERIFY(!expected.isNull());
        const QColor background = chart.style().background();
        const auto drawRun = [&](const chart::SeriesPlottable::DrawnRun& run, bool faded) {
            std::vector<model::RunPoint> points;
            for (const auto& [x, y, colour] : run.points)
                points.push_back({x, y});
            drawRunByHand(expected, chart, points, [&](std::size_t k) {
                const QColor c = chart::ChartStyle::runShade(
                    chart::ChartStyle::toQColor(std::get<2>(run.points[k])), run.number);
                return faded ? chart::ChartStyle::faded(c, background) : c;
            });
        };
        const auto standsOut = [&](std::uint64_t number) {
            return std::find(selected.begin(), selected.end(), number) != selected.end();
        };
        for (int s = 0; s < series; ++s) {
            const auto drawn = chart.plottable(s).drawnRuns();
            QCOMPARE(drawn.size(), runs.size() - hidden.size());
            if (!selected.empty())
                for (const auto& run : drawn)
                    if (!standsOut(run.number))
                        drawRun(run, true);
            for (const auto& run : drawn)
                if (selected.empty() || standsOut(run.number))
                    drawRun(run, false);
        }
        QCOMPARE(apart.convertToFormat(QImage::Format_RGB32),
                 plotArea(expected, chart).convertToFormat(QImage::Format_RGB32));
    }

    void selectingRunsApartKeepsTheirLines_data() {
        QTest::addColumn<std::vector<std::uint64_t>>("hidden");
        QTest::addColumn<std::vector<std::uint64_t>>("selected");
        using Numbers = std::vector<std::uint64_t>;
        QTest::newRow("one run") << Numbers{} << Numbers{2};
        QTest::newRow("two runs") << Numbers{} << Numbers{1, 3};
        QTest::newRow("every run") << Numbers{} << Numbers{1, 2, 3};
        QTest::newRow("a run hidden, another selected") << Numbers{1} << Numbers{3};
        QTest::newRow("the hidden run selected") << Numbers{2} << Numbers{2};
    }

    // Runs apart, selecting runs only changes which lines fade: the picture is that of a chart
    // selected from the start, and no line is gathered again.
    void selectingRunsApartKeepsTheirLines() {
        QFETCH(std::vector<std::uint64_t>, hidden);
        QFETCH(std::vector<std::uint64_t>, selected);
        const std::vector<std::vector<model::RunPoint>> runs{
            {{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}, {6, 1}},
            {{1, 9}, {2, 6}, {3, 5}, {4, 3}, {5, 2.5}},
            {{1, 3}, {2, 2.5}, {3, 9}, {4, 8}}};
        const auto colourOf = [](std::size_t r, std::size_t) { return r == 1 ? clBlue : clRed; };
        const auto made = [&](TChart& chart) {
            fillRuns(*new TLineSeries(&chart, "Series1", clRed), runs, colourOf);
            chart.setRunsApart(true);
            chart.setHiddenRuns(hidden);
        };
        TChart chart;
        made(chart);
        const QImage unselected = plotOf(chart);
        const std::size_t gathered = chart.plottable(0).fullGathers();
        chart.setSelectedRuns(selected);
        const QImage selecting = plotOf(chart);

        TChart fresh;
        made(fresh);
        fresh.setSelectedRuns(selected);
        QCOMPARE(selecting, plotOf(fresh));
        QCOMPARE(chart.plottable(0).fullGathers(), gathered);
        chart.setSelectedRuns({});
        QCOMPARE(plotOf(chart), unselected);
        QCOMPARE(chart.plottable(0).fullGathers(), gathered);
    }

    void longRunsHoldEachRunsOwnPoints_data() {
        QTest::addColumn<bool>("apart");
        QTest::addColumn<std::vector<std::uint64_t>>("hidden");
        QTest::addColumn<std::vector<std::uint64_t>>("selected");
        // Whether run 5 changes colour halfway; otherwise all points are of one colour, until
        // run 12 goes on, in another colour where `goesOnGreen`.
        QTest::addColumn<bool>("twoColours");
        QTest::addColumn<bool>("goesOnGreen");
        using Numbers = std::vector<std::uint64_t>;
        QTest::newRow("apart") << true << Numbers{} << Numbers{} << true << false;
        QTest::newRow("apart, two hidden") << true << Numbers{4, 9} << Numbers{} << true << false;
        QTest::newRow("apart, the run that came back hidden")
            << true << Numbers{2} << Numbers{} << true << false;
        QTest::newRow("apart, one colour") << true << Numbers{} << Numbers{} << false << false;
        QTest::newRow("apart, one colour, run 12 going on in another")
            << true << Numbers{} << Numbers{} << false << true;
        QTest::newRow("apart, one colour, two hidden")
            << true << Numbers{4, 9} << Numbers{} << false << false;
        QTest::newRow("three standing out")
            << false << Numbers{} << Numbers{1, 2, 11} << true << false;
        QTest::newRow("three standing out, one of them hidden")
            << false << Numbers{11} << Numbers{1, 2, 11} << true << false;
        QTest::newRow("three standing out, one colour, run 12 going on in another")
            << false << Numbers{} << Numbers{1, 2, 12} << false << true;
        QTest::newRow("one line, the run of two colours hidden")
            << false << Numbers{5} << Numbers{} << true << false;
        QTest::newRow("one line, another hidden")
            << false << Numbers{3} << Numbers{} << true << false;
        QTest::newRow("one line, the run of two colours hidden, three standing out")
            << false << Numbers{5} << Numbers{1, 2, 11} << true << false;
        QTest::newRow("one line, every run hidden")
            << false << Numbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << Numbers{} << true
            << false;
    }

    // Enough points that the lines of the runs are gathered on several threads: each run's line
    // holds the run's own points, so that it is drawn through the picks a scan of only those
    // points makes, and the line of the runs shown through those of a scan of theirs. The runs
    // take turns point by point; some share their steps, some part from the others' at step
    // 1001 or stop early, one may change colour, and run 2 comes back after run 3. Then the last
    // run goes on, and the lines take its points in.
    void longRunsHoldEachRunsOwnPoints() {
        QFETCH(bool, apart);
        QFETCH(std::vector<std::uint64_t>, hidden);
        QFETCH(std::vector<std::uint64_t>, selected);
        QFETCH(bool, twoColours);
        QFETCH(bool, goesOnGreen);
        struct Block {
            std::uint64_t number;
            std::vector<model::RunPoint> points;
        };
        std::mt19937 random(5);
        std::uniform_real_distribution<double> noise(0, 3);
        const auto curve = [&](std::size_t r, std::size_t from, std::size_t count, double offset) {
            std::vector<model::RunPoint> points;
            for (std::size_t k = from; k < from + count; ++k)
                points.push_back(
                    {static_cast<double>(k + 1) + (k >= 1000 ? offset : 0),
                     (30 + static_cast<double>(r)) * std::exp(-static_cast<double>(k) / 3000.0) +
                         noise(random)});
            return points;
        };
        std::vector<Block> blocks;
        for (std::uint64_t r = 1; r <= 12; ++r)
            blocks.push_back({r, curve(r, 0, r == 7 ? 2500 : 6000, r % 4 == 0 ? 0.5 : 0)});
        blocks.insert(blocks.begin() + 3, {2, curve(2, 6000, 3000, 0)});
        const auto colourOf = [&](std::uint64_t run, std::size_t k) {
            return (twoColours && run == 5 && k >= 3000) || (goesOnGreen && run == 12 && k >= 6000)
                       ? clGreen
                       : clBlue;
        };
        TChart chart;
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        std::map<std::uint64_t, std::vector<model::RunPoint>> own;
        for (const Block& block : blocks) {
            series->startRun(block.number);
            std::vector<model::RunPoint>& points = own[block.number];
            for (std::size_t k = 0; k < block.points.size(); k += 2) {
                const auto two = std::span(block.points)
                                     .subspan(k, std::min<std::size_t>(2, block.points.size() - k));
                series->addPoints(two, colourOf(block.number, points.size()));
                points.insert(points.end(), two.begin(), two.end());
            }
        }
        QVERIFY(series->count() >= 65536);
        chart.setRunsApart(apart);
        chart.setHiddenRuns(hidden);
        chart.setSelectedRuns(selected);
        const auto isHidden = [&hidden](std::uint64_t number) {
            return std::find(hidden.begin(), hidden.end(), number) != hidden.end();
        };
        const auto picks = [](const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<TColor>& colour,
                              const chart::SeriesPlottable& plottable) {
            chart::ColumnReduction scan;
            scan.reduceByScan({x, y, colour}, plottable.mapping());
            chart::SeriesPlottable::DrawnPoints expected;
            for (const std::size_t i : scan.picked())
                expected.emplace_back(x[i], y[i], colour[i]);
            return expected;
        };
        const auto check = [&](const QString& when) {
            plotOf(chart);
            const chart::SeriesPlottable& plottable = chart.plottable(0);
            const auto drawn = plottable.drawnRuns();
            std::vector<std::uint64_t> expectedRuns;
            for (const auto& [number, points] : own) {
                const bool standsOut =
                    std::find(selected.begin(), selected.end(), number) != selected.end();
                if (!isHidden(number) && (apart || standsOut))
                    expectedRuns.push_back(number);
            }
            QCOMPARE(drawn.size(), expectedRuns.size());
            for (std::size_t d = 0; d < drawn.size(); ++d) {
                QCOMPARE(drawn[d].number, expectedRuns[d]);
                const std::vector<model::RunPoint>& points = own[drawn[d].number];
                std::vector<double> x;
                std::vector<double> y;
                std::vector<TColor> colour;
                for (std::size_t k = 0; k < points.size(); ++k) {
                    x.push_back(points[k].x);
                    y.push_back(points[k].y);
                    colour.push_back(colourOf(drawn[d].number, k / 2 * 2));
                }
                QVERIFY2(drawn[d].points == picks(x, y, colour, plottable),
                         qPrintable(QStringLiteral("run %1 %2").arg(drawn[d].number).arg(when)));
            }
            std::vector<double> x;
            std::vector<double> y;
            std::vector<TColor> colour;
            const chart::SeriesData& data = series->data();
            for (std::size_t i = 0; i < data.size(); ++i)
                if (!isHidden(data.run(i))) {
                    x.push_back(data.x(i));
                    y.push_back(data.y(i));
                    colour.push_back(data.colour(i));
                }
            const auto shown = apart || hidden.empty() ? chart::SeriesPlottable::DrawnPoints{}
                                                       : picks(x, y, colour, plottable);
            QVERIFY2(plottable.drawnShownLine() == shown,
                     qPrintable(QStringLiteral("the line of the runs shown %1").arg(when)));
        };
        check(QStringLiteral("at first"));
        const std::size_t gathered = chart.plottable(0).fullGathers();
        series->startRun(12);
        std::vector<model::RunPoint>& twelve = own[12];
        const std::vector<model::RunPoint> more = curve(12, twelve.size(), 2000, 0);
        series->addPoints(more, colourOf(12, twelve.size()));
        twelve.insert(twelve.end(), more.begin(), more.end());
        check(QStringLiteral("once run 12 went on"));
        QCOMPARE(chart.plottable(0).fullGathers(), gathered);
    }

    void appendingDrawsAsTheFinalPointsAfresh_data() {
        QTest::addColumn<std::vector<std::vector<model::RunPoint>>>("runs");
        // Points that come later, each block after the last point, with the run that adds it.
        QTest::addColumn<std::vector<std::pair<std::uint64_t, std::vector<model::RunPoint>>>>(
            "later");
        QTest::addColumn<bool>("apart");
        QTest::addColumn<std::vector<std::uint64_t>>("hidden");
        QTest::addColumn<std::vector<std::uint64_t>>("selected");
        // The view zoomed to where all points lie, so that the columns stay while points come.
        QTest::addColumn<bool>("zoomed");
        using Later = std::vector<std::pair<std::uint64_t, std::vector<model::RunPoint>>>;
        using Runs = std::vector<std::vector<model::RunPoint>>;
        using Numbers = std::vector<std::uint64_t>;
        const Runs one{{{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}}};
        const Runs three{{{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}},
                         {{1, 9}, {2, 6}, {3, 5}, {4, 3}},
                         {{1, 3}, {2, 2.5}, {3, 9}, {4, 8}, {5, 6}}};
        const Later goesOn{{1, {{6, 3}, {7, 1.5}}}, {1, {{8, 2}, {9, 1}, {10, 0.5}}}};
        const Later lastGoesOn{{3, {{6, 5}, {7, 7}, {8, 4}}}, {3, {{9, 2}, {10, 1}}}};
        const Later secondGoesOn{{2, {{6, 5}, {7, 2}}}, {3, {{8, 4}, {9, 3}}}};
        const Later anotherRun{{4, {{6, 9}, {7, 6}, {8, 5}, {9, 1}}}};
        for (const bool zoomed : {false, true}) {
            const std::string view = zoomed ? ", zoomed" : "";
            const auto row = [&view](const char* name) -> QTestData& {
                return QTest::newRow((name + view).c_str());
            };
            row("apart: the one run goes on")
                << one << goesOn << true << Numbers{} << Numbers{} << zoomed;
            row("apart: a second run after the first")
                << one << anotherRun << true << Numbers{} << Numbers{} << zoomed;
            row("apart: the last of three goes on")
                << three << lastGoesOn << true << Numbers{} << Numbers{} << zoomed;
            row("apart: a fourth run after three")
                << three << anotherRun << true << Numbers{} << Numbers{} << zoomed;
            row("apart: a hidden run goes on, then another")
                << three << secondGoesOn << true << Numbers{2} << Numbers{} << zoomed;
            row("apart: a selected run goes on")
                << three << lastGoesOn << true << Numbers{} << Numbers{3} << zoomed;
            row("one line: a hidden run goes on, then another")
                << three << secondGoesOn << false << Numbers{2} << Numbers{} << zoomed;
            row("one line: a selected run goes on")
                << three << lastGoesOn << false << Numbers{} << Numbers{3} << zoomed;
        }
    }

    // Points that come after the last, drawn frame by frame as a run adds them, end in the
    // picture of a chart that holds the final points from the start.
    void appendingDrawsAsTheFinalPointsAfresh() {
        using Later = std::vector<std::pair<std::uint64_t, std::vector<model::RunPoint>>>;
        QFETCH(std::vector<std::vector<model::RunPoint>>, runs);
        QFETCH(Later, later);
        QFETCH(bool, apart);
        QFETCH(std::vector<std::uint64_t>, hidden);
        QFETCH(std::vector<std::uint64_t>, selected);
        QFETCH(bool, zoomed);
        const auto colourOf = [](std::size_t r, std::size_t k) {
            return r == 2 && k >= 2 ? clYellow : r == 1 ? clGreen : clRed;
        };
        const auto addLater = [&](TLineSeries& series, std::size_t b) {
            series.startRun(later[b].first);
            series.addPoints(later[b].second, later[b].first == 4 ? clBlue : clRed);
        };
        const auto set = [&](TChart& chart) { viewRuns(chart, apart, hidden, selected, zoomed); };

        TChart growing;
        auto* series = new TLineSeries(&growing, "Series1", clRed);
        fillRuns(*series, runs, colourOf);
        set(growing);
        std::vector<QImage> frames{plotOf(growing)};
        for (std::size_t b = 0; b < later.size(); ++b) {
            const std::uint64_t rewritten = series->data().rewriteRevision();
            addLater(*series, b);
            // Added only after the points there were: an append, nothing rewritten.
            QCOMPARE(series->data().rewriteRevision(), rewritten);
            frames.push_back(plotOf(growing));
        }

        TChart afresh;
        auto* whole = new TLineSeries(&afresh, "Series1", clRed);
        fillRuns(*whole, runs, colourOf);
        for (std::size_t b = 0; b < later.size(); ++b)
            addLater(*whole, b);
        set(afresh);
        const QImage expected = plotOf(afresh);
        QCOMPARE(afresh.axisRect()->rect(), growing.axisRect()->rect());
        QCOMPARE(frames.back(), expected);
        // The points that came changed the picture.
        QVERIFY(frames.back() != frames.front());
    }

    void mergingDrawsAsTheFinalPointsAfresh_data() {
        using Blocks = std::vector<LaterBlock>;
        using Numbers = std::vector<std::uint64_t>;
        QTest::addColumn<Blocks>("later");
        QTest::addColumn<bool>("apart");
        QTest::addColumn<Numbers>("hidden");
        QTest::addColumn<Numbers>("selected");
        // The view zoomed to where all points lie, so that the columns stay while points come.
        QTest::addColumn<bool>("zoomed");
        // How many of the frames gather the run lines from every point; the others take in only
        // the points that came.
        QTest::addColumn<int>("afresh");
        // Every run of the chart from step 1, so that a new run lands among their points, waits
        // and is merged in at the next frame; its last block may come after every point.
        const Blocks fourth{{4, {{1, 9}, {2, 6}}}, {4, {{3, 5}, {4, 3.5}}}, {4, {{5, 2}}}};
        const Blocks past{{4, {{1, 9}, {2, 6}}},
                          {4, {{3, 5}, {4, 4.5}, {5, 3}, {6, 2}}},
                          {4, {{7, 1}, {8, 0.5}}}};
        const Blocks mergedThenPast{{4, {{1, 9}, {2, 6}}},
                                    {4, {{3, 5}, {4, 4.5}, {5, 3}, {6, 2}}, false, true},
                                    {4, {{7, 1}, {8, 0.5}}}};
        const Blocks clearedBetween{
            {4, {{1, 9}, {2, 6}}},
            {1, {{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}}, true, false, true},
            {2, {{1, 9}, {2, 6}}},
            {2, {{3, 5}, {4, 3}}},
            {3, {{1, 3}, {2, 2.5}}}};
        const Blocks twoMerges{{4, {{1, 9}, {2, 6}}},
                               {4, {{3, 5}}, false, true},
                               {4, {{4, 3.5}}},
                               {5, {{1, 1}, {2, 1.5}}}};
        const Blocks twoRunsMerging{
            {4, {{1, 9}, {2, 6}}, false}, {5, {{1, 1}, {2, 1.5}}}, {5, {{3, 2}}}};
        const Blocks cameBack{{4, {{1, 9}, {2, 6}}}, {2, {{0.6, 7}, {0.8, 6.5}}}};
        const Blocks onItsLastStep{{4, {{1, 9}, {2, 6}}}, {4, {{2, 4}, {3, 5}}}};
        const Blocks afterTheShown{{4, {{4.5, 3}, {5, 2.5}}}};
        const Blocks twoRunsWaitingAsOne{{4, {{1, 9}, {2, 6}}, false}, {5, {{3, 1}, {4, 1.5}}}};
        for (const bool zoomed : {false, true}) {
            const std::string view = zoomed ? ", zoomed" : "";
            const auto row = [&view](const char* name) -> QTestData& {
                return QTest::newRow((name + view).c_str());
            };
            row("apart: a fourth run merges block by block")
                << fourth << true << Numbers{} << Numbers{} << zoomed << 0;
            row("apart: a fourth run goes past the others' steps")
                << past << true << Numbers{} << Numbers{} << zoomed << 0;
            row("apart: merged before the frame, then past the others' steps")
                << mergedThenPast << true << Numbers{} << Numbers{} << zoomed << 0;
            row("apart: a hidden run merges")
                << fourth << true << Numbers{4} << Numbers{} << zoomed << 0;
            row("apart: a selected run merges")
                << past << true << Numbers{} << Numbers{4} << zoomed << 0;
            row("apart: a run merges while another is selected")
                << fourth << true << Numbers{} << Numbers{2} << zoomed << 0;
            // The frame with the second run after the clear draws the lines for the first time.
            row("apart: cleared, then runs again")
                << clearedBetween << true << Numbers{} << Numbers{} << zoomed << 1;
            row("apart: two merges between frames")
                << twoMerges << true << Numbers{} << Numbers{} << zoomed << 1;
            row("apart: two runs merge between frames")
                << twoRunsMerging << true << Numbers{} << Numbers{} << zoomed << 1;
            row("apart: two runs' points wait as one")
                << twoRunsWaitingAsOne << true << Numbers{} << Numbers{} << zoomed << 1;
            // The run's own line has points after the merged ones.
            row("apart: a run comes back before its own points")
                << cameBack << true << Numbers{} << Numbers{} << zoomed << 1;
            // The run's own line ends on the merged points' first step, where the merged points
            // come after it.
            row("apart: a run's next block starts on its last step")
                << onItsLastStep << true << Numbers{} << Numbers{} << zoomed << 1;
            row("one line: a selected run merges")
                << past << false << Numbers{} << Numbers{4} << zoomed << 0;
            row("one line: a hidden run merges")
                << fourth << false << Numbers{4} << Numbers{} << zoomed << 0;
            // The line of the runs shown takes the merged points in its middle, as the list does.
            row("one line: a run merges while another is hidden")
                << fourth << false << Numbers{2} << Numbers{} << zoomed << 0;
            row("one line: a run goes past the others' steps while another is hidden")
                << past << false << Numbers{2} << Numbers{} << zoomed << 0;
            row("one line: merged before the frame, then past, while another is hidden")
                << mergedThenPast << false << Numbers{2} << Numbers{} << zoomed << 0;
            // The run has a point of its own among the merged ones' steps: they cannot be told
            // from it by their run, and the lines are gathered afresh.
            row("one line: a run's next block starts on its last step, another hidden")
                << onItsLastStep << false << Numbers{1} << Numbers{} << zoomed << 1;
            row("one line: a run merges while another is hidden and one selected")
                << fourth << false << Numbers{2} << Numbers{3} << zoomed << 0;
            row("one line: two runs merge between frames while another is hidden")
                << twoRunsMerging << false << Numbers{2} << Numbers{} << zoomed << 1;
            row("one line: a run merges after every point shown")
                << afterTheShown << false << Numbers{1, 3} << Numbers{} << zoomed << 0;
        }
    }

    // Runs that land among the points of those before them, merged in frame by frame, draw
    // every frame as a chart that holds the points so far from the start; the run lines take in
    // only the points merged unless other changes came between the frames.
    void mergingDrawsAsTheFinalPointsAfresh() {
        QFETCH(std::vector<LaterBlock>, later);
        QFETCH(bool, apart);
        QFETCH(std::vector<std::uint64_t>, hidden);
        QFETCH(std::vector<std::uint64_t>, selected);
        QFETCH(bool, zoomed);
        QFETCH(int, afresh);
        const std::vector<std::vector<model::RunPoint>> runs{
            {{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}},
            {{1, 9}, {2, 6}, {3, 5}, {4, 3}},
            {{1, 3}, {2, 2.5}, {3, 9}, {4, 8}, {5, 6}}};
        const auto colourOf = [](std::size_t r, std::size_t k) {
            return r == 2 && k >= 2 ? clYellow : r == 1 ? clGreen : clRed;
        };
        const auto addLater = [&](TLineSeries& series, std::size_t b) {
            if (later[b].clearFirst)
                series.clear();
            series.startRun(later[b].run);
            series.addPoints(later[b].points, b % 2 == 0 ? clBlue : clYellow);
        };
        const auto set = [&](TChart& chart) { viewRuns(chart, apart, hidden, selected, zoomed); };

        TChart growing;
        auto* series = new TLineSeries(&growing, "Series1", clRed);
        fillRuns(*series, runs, colourOf);
        set(growing);
        plotOf(growing);
        const std::size_t gathered = growing.plottable(0).fullGathers();
        for (std::size_t b = 0; b < later.size(); ++b) {
            addLater(*series, b);
            if (later[b].settle)
                series->settle();
            if (!later[b].frame && b + 1 < later.size())
                continue;
            const QImage frame = plotOf(growing);

            TChart afterwards;
            auto* whole = new TLineSeries(&afterwards, "Series1", clRed);
            fillRuns(*whole, runs, colourOf);
            for (std::size_t a = 0; a <= b; ++a)
                addLater(*whole, a);
            set(afterwards);
            const QImage expected = plotOf(afterwards);
            QCOMPARE(afterwards.axisRect()->rect(), growing.axisRect()->rect());
            QVERIFY2(frame == expected, qPrintable(QStringLiteral("after block %1").arg(b)));
            // The very points drawn, not only their pixels.
            const auto drawn = growing.plottable(0).drawnRuns();
            const auto drawnAfresh = afterwards.plottable(0).drawnRuns();
            QCOMPARE(drawn.size(), drawnAfresh.size());
            for (std::size_t r = 0; r < drawn.size(); ++r) {
                QCOMPARE(drawn[r].number, drawnAfresh[r].number);
                QVERIFY2(drawn[r].points == drawnAfresh[r].points,
                         qPrintable(
                             QStringLiteral("run %1 after block %2").arg(drawn[r].number).arg(b)));
            }
            const auto shown = growing.plottable(0).drawnShownLine();
            QCOMPARE(shown.empty(), apart || hidden.empty());
            QVERIFY2(
                shown == afterwards.plottable(0).drawnShownLine(),
                qPrintable(QStringLiteral("the line of the runs shown after block %1").arg(b)));
        }
        QCOMPARE(static_cast<int>(growing.plottable(0).fullGathers() - gathered), afresh);
    }

    void everySeriesTakesItsRunsInBeforeAFrame_data() {
        QTest::addColumn<std::vector<int>>("landing");
        QTest::addColumn<bool>("hide");
        QTest::newRow("none") << std::vector<int>{} << false;
        QTest::newRow("one of three") << std::vector<int>{1} << false;
        QTest::newRow("two of three") << std::vector<int>{0, 2} << false;
        QTest::newRow("all three") << std::vector<int>{0, 1, 2} << false;
        // The lines of the runs shown, drawn before, take the run in as the lists do.
        QTest::newRow("none, a run hidden") << std::vector<int>{} << true;
        QTest::newRow("one of three, a run hidden") << std::vector<int>{1} << true;
        QTest::newRow("two of three, a run hidden") << std::vector<int>{0, 2} << true;
        QTest::newRow("all three, a run hidden") << std::vector<int>{0, 1, 2} << true;
    }

    // Runs that land among a series' points, in several series at once, are in their places
    // when the frame is drawn: each series as taking them in one after another leaves it. While
    // a run is hidden, so is the line of the runs shown, drawn before they came: as that of a
    // chart that drew every point at once.
    void everySeriesTakesItsRunsInBeforeAFrame() {
        QFETCH(std::vector<int>, landing);
        QFETCH(bool, hide);
        const auto begin = [hide](TChart& chart) {
            std::vector<TLineSeries*> series;
            for (int s = 0; s < 3; ++s) {
                series.push_back(new TLineSeries(&chart, QStringLiteral("Series%1").arg(s + 1),
                                                 s == 1 ? clGreen : clRed));
                const std::size_t n = 20'000 + 7'000 * static_cast<std::size_t>(s);
                std::vector<model::RunPoint> first;
                for (std::size_t k = 0; k < n; ++k)
                    first.push_back({static_cast<double>(k), 100.0 / (1 + s) + std::sin(k * 0.1)});
                series.back()->startRun(1);
                series.back()->addPoints(first, clBlue);
                if (!hide)
                    continue;
                // A short run among the first steps, hidden.
                std::vector<model::RunPoint> hidden;
                for (std::size_t k = 0; k < 300; ++k)
                    hidden.push_back({static_cast<double>(k) + 0.5, 120.0 - std::cos(k * 0.3)});
                series.back()->startRun(2);
                series.back()->addPoints(hidden, clBlue);
            }
            if (hide)
                chart.setHiddenRuns({2});
            return series;
        };
        const auto land = [&landing](const std::vector<TLineSeries*>& series) {
            for (int s : landing) {
                const std::size_t n = 20'000 + 7'000 * static_cast<std::size_t>(s);
                // From the middle on, with steps of the first run's among them.
                std::vector<model::RunPoint> second;
                for (std::size_t k = n / 2; k < n / 2 + 3'000; ++k)
                    second.push_back({static_cast<double>(k) * (k % 2 == 0 ? 1.0 : 1.25),
                                      50.0 + std::cos(k * 0.2)});
                std::sort(second.begin(), second.end(),
                          [](const auto& a, const auto& b) { return a.x < b.x; });
                series[static_cast<std::size_t>(s)]->startRun(3);
                series[static_cast<std::size_t>(s)]->addPoints(second, clYellow);
            }
        };
        TChart chart;
        const std::vector<TLineSeries*> series = begin(chart);
        plotOf(chart);
        const std::size_t gathered = chart.plottable(0).fullGathers() +
                                     chart.plottable(1).fullGathers() +
                                     chart.plottable(2).fullGathers();
        land(series);
        TChart byHand;
        const std::vector<TLineSeries*> twins = begin(byHand);
        land(twins);
        for (TLineSeries* twin : twins)
            twin->settle();
        const QImage frame = plotOf(chart);
        QCOMPARE(frame, plotOf(byHand));
        for (std::size_t s = 0; s < series.size(); ++s) {
            const chart::SeriesData& data = series[s]->data();
            const chart::SeriesData& twin = twins[s]->data();
            QVERIFY(data.settled());
            QCOMPARE(data.size(), twin.size());
            for (std::size_t i = 0; i < data.size(); ++i)
                QVERIFY2(data.x(i) == twin.x(i) && data.y(i) == twin.y(i) &&
                             data.run(i) == twin.run(i),
                         qPrintable(QStringLiteral("series %1, point %2").arg(s + 1).arg(i)));
            const auto shown = chart.plottable(static_cast<int>(s)).drawnShownLine();
            QCOMPARE(shown.empty(), !hide);
            QVERIFY2(
                shown == byHand.plottable(static_cast<int>(s)).drawnShownLine(),
                qPrintable(QStringLiteral("the line of the runs shown, series %1").arg(s + 1)));
        }
        // The lines took the runs in; none was gathered again.
        QCOMPARE(chart.plottable(0).fullGathers() + chart.plottable(1).fullGathers() +
                     chart.plottable(2).fullGathers(),
                 gathered);
    }

    void hiddenRunsAreLeftOutOfTheLine_data() {
        QTest::addColumn<std::vector<std::uint64_t>>("hidden");
        QTest::addColumn<std::vector<std::uint64_t>>("selected");
        QTest::newRow("the second run")
            << std::vector<std::uint64_t>{2} << std::vector<std::uint64_t>{};
        QTest::newRow("a run without points here")
            << std::vector<std::uint64_t>{9} << std::vector<std::uint64_t>{};
        QTest::newRow("the second, which is also selected")
            << std::vector<std::uint64_t>{2} << std::vector<std::uint64_t>{2};
    }

    // A hidden run's points are left out of the drawing only: the picture is that of a chart
    // without them (the runs here keep the axes' ranges), and the points stay.
    void hiddenRunsAreLeftOutOfTheLine() {
        QFETCH(std::vector<std::uint64_t>, hidden);
        QFETCH(std::vector<std::uint64_t>, selected);
        const std::vector<std::vector<model::RunPoint>> runs{
            {{1, 10}, {2, 8}, {3, 7}, {4, 4}, {5, 2}, {6, 1}},
            {{1, 9}, {2, 6}, {3, 5}, {4, 3}},
            {{1, 3}, {2, 2.5}, {3, 9}, {4, 8}, {5, 6}, {6, 1}}};
        const auto colourOf = [](std::size_t r, std::size_t) { return r == 1 ? clBlue : clRed; };
        TChart chart;
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        fillRuns(*series, runs, colourOf);
        std::vector<std::pair<double, double>> before;
        for (std::size_t i = 0; i < series->data().size(); ++i)
            before.emplace_back(series->data().x(i), series->data().y(i));
        const QImage plain = plotOf(chart);
        chart.setHiddenRuns(hidden);
        chart.setSelectedRuns(selected);
        const QImage shown = plotOf(chart);

        std::vector<std::vector<model::RunPoint>> kept;
        for (std::size_t r = 0; r < runs.size(); ++r)
            kept.push_back(std::binary_search(hidden.begin(), hidden.end(), r + 1)
                               ? std::vector<model::RunPoint>{}
                               : runs[r]);
        TChart without;
        fillRuns(*new TLineSeries(&without, "Series1", clRed), kept, colourOf);
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                 plotOf(without).convertToFormat(QImage::Format_RGB32));
        std::vector<std::pair<double, double>> after;
        for (std::size_t i = 0; i < series->data().size(); ++i)
            after.emplace_back(series->data().x(i), series->data().y(i));
        QCOMPARE(after, before);

        chart.setHiddenRuns({});
        chart.setSelectedRuns({});
        QCOMPARE(plotOf(chart), plain);
    }

    void toolTipNamesTheSeriesInTheLocaleAndMarksThePoint() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TChart chart;
        chart.setCaption(QStringLiteral("Общее"));
        chart.resize(400, 250);
        auto* first = new TLineSeries(&chart, "Series1", clRed);
        auto* second = new TLineSeries(&chart, "Series2", clGreen);
        first->addPoint(1, 1000.25, {}, clBlue);
        first->addPoint(2, 1000.25, {}, clBlue);
        first->addPoint(3, 2000000, {}, clBlue);
        second->addPoint(1, 3000.5, {}, clGreen);
        second->addPoint(2, 1234567.125, {}, clGreen);
        second->addPoint(3, 3000.5, {}, clGreen);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        const QPoint at =
            QPointF(chart.xAxis->coordToPixel(2), chart.yAxis->coordToPixel(1234567.125)).toPoint();
        const chart::ChartToolTip& tip = chart.toolTip();
        QVERIFY(!tip.markerPosition());
        const QImage unmarked = chart.grab().toImage();
        auto changedAround = [&](const QImage& image) {
            int changed = 0;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx)
                    changed +=
                        image.pixel(at + QPoint(dx, dy)) != unmarked.pixel(at + QPoint(dx, dy));
            return changed;
        };

        QHelpEvent help(QEvent::ToolTip, at + QPoint(1, 2), chart.mapToGlobal(at + QPoint(1, 2)));
        QApplication::sendEvent(&chart, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Общее, Series2\nStep 2\nLoad 1.234.567,125"));
        const auto marker = tip.markerPosition();
        QVERIFY(marker);
        QVERIFY((*marker - QPointF(at)).manhattanLength() <= 1);
        // The marker is drawn: a dot in the point's colour, also above the point where no line is.
        chart.replot();
        const QImage marked = chart.grab().toImage();
        QVERIFY(changedAround(marked) >= 12);
        const QColor fill = marked.pixelColor(at + QPoint(0, -2));
        QCOMPARE(fill, QColor(Qt::darkGreen));

        // Leaving the chart takes both away.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&chart, &leave);
        QTRY_VERIFY(!QToolTip::isVisible());
        QVERIFY(!tip.markerPosition());
        chart.replot();
        QCOMPARE(changedAround(chart.grab().toImage()), 0);

        // Qt hiding the tooltip by itself takes the marker with it.
        QApplication::sendEvent(&chart, &help);
        QTRY_VERIFY(tip.markerPosition());
        QToolTip::hideText();
        QTRY_VERIFY(!tip.markerPosition());
    }

    void fullSeriesStopsTheRunKeepingItsPoints() {
        TChart chart;
        chart.setCaption(QStringLiteral("Общее"));
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        std::vector<model::RunPoint> block(1'000'000);
        double x = 0;
        while (series->count() + block.size() <= TLineSeries::kMaxPoints - 10) {
            for (model::RunPoint& p : block)
                p = {++x, x};
            series->addPoints(block, clBlue);
        }
        std::vector<model::RunPoint> last(TLineSeries::kMaxPoints - 10 - series->count() + 20);
        for (model::RunPoint& p : last)
            p = {++x, x};
        try {
            series->addPoints(last, clGreen);
            QFAIL("no SeriesFullError");
        } catch (const SeriesFullError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("The chart “Общее” holds at most 10000000 points per series; "
                                    "the run stopped there. Clearing the chart (right click, "
                                    "Clear chart) lets runs go on"));
            QCOMPARE(e.stored(), last.size() - 10);
        }
        QCOMPARE(series->count(), TLineSeries::kMaxPoints);
        QCOMPARE(series->xValue(TLineSeries::kMaxPoints - 1), x - 10);
        QCOMPARE(series->color(TLineSeries::kMaxPoints - 1), clGreen);
        QVERIFY_THROWS_EXCEPTION(SeriesFullError, series->addPoint(0, 0, {}, clRed));
        QCOMPARE(series->count(), TLineSeries::kMaxPoints);

        // Clearing gives the whole budget back.
        chart.clear();
        QCOMPARE(series->count(), 0u);
        series->addPoints(block, clBlue);
        QCOMPARE(series->count(), block.size());
    }

    // A logarithmic load axis: a decade is as long as any other, the line breaks at loads at or
    // below zero and is drawn between those above it, and the read-out still names the former,
    // at the axis' lower end.
    void logarithmicLoadAxisBreaksTheLineAtZero() {
        TChart chart;
        chart.setCaption(QStringLiteral("Общее"));
        chart.resize(500, 300);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        const double loads[] = {1000, 100, 10, 0, -5, 20, 200, 2000};
        for (int i = 0; i < 8; ++i)
            series->addPoint(i + 1, loads[i], {}, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.setLogarithmicLoad(true);
        QVERIFY(chart.logarithmicLoad());
        chart.replot();
        const chart::AxisMapping& mapping = chart.mapping();
        // The automatic range spans the loads above zero, and a decade takes the same pixels.
        QCOMPARE(mapping.value().lower(), 10.0);
        QVERIFY(std::abs(mapping.value().upper() - 2000) < 1e-9);
        const double decade = mapping.value().pixel(10) - mapping.value().pixel(100);
        QVERIFY(std::abs(mapping.value().pixel(100) - mapping.value().pixel(1000) - decade) < 1e-6);
        const QImage image = chart.grab().toImage();
        const auto drawnBetween = [&](int a, int b) {
            const QPointF mid =
                (mapping.pixel(a + 1, loads[a]) + mapping.pixel(b + 1, loads[b])) / 2;
            return pixelsNear(image, mid, clBlue, 1) > 0;
        };
        QVERIFY(drawnBetween(0, 1));
        QVERIFY(drawnBetween(1, 2));
        QVERIFY(drawnBetween(5, 6));
        QVERIFY(drawnBetween(6, 7));
        // Nothing where the line would reach the loads at or below zero.
        const int x = static_cast<int>(mapping.key().pixel(4.5));
        const QRect area = chart.axisRect()->rect();
        int blue = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            blue += image.pixelColor(x, y) == QColor(Qt::blue);
        QCOMPARE(blue, 0);
        // The read-out finds the load of zero at the axis' lower end.
        const QPoint floor(static_cast<int>(mapping.key().pixel(4)), area.bottom());
        QCOMPARE(chart.toolTipAt(floor), QStringLiteral("Общее, Series1\nStep 4\nLoad 0"));
        // The ticks are at 1, 2 and 5 times powers of ten, and read back as such.
        for (const QString& label : chart.yAxis->tickVectorLabels()) {
            bool ok = false;
            const double value = QLocale().toDouble(label, &ok);
            QVERIFY2(ok, qPrintable(label));
            const double mantissa = value / std::pow(10.0, std::floor(std::log10(value) + 1e-9));
            QVERIFY2(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                         std::abs(mantissa - 5) < 1e-9,
                     qPrintable(label));
        }
        // Back to linear: the automatic range of every load again.
        chart.setLogarithmicLoad(false);
        chart.replot();
        QCOMPARE(chart.yAxis->range().lower, -5.0);
        QCOMPARE(chart.yAxis->range().upper, 2000.0);
    }

    // Zoom, scroll and wheel on a logarithmic load axis work in decades: the wheel keeps the load
    // under the mouse, a drag zooms to the loads it spans, a scroll multiplies the loads in view.
    void logarithmicLoadAxisZoomsAndScrollsInDecades() {
        TChart chart;
        chart.resize(500, 300);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        std::vector<model::RunPoint> points;
        for (int i = 0; i < 1000; ++i)
            points.push_back({static_cast<double>(i), std::pow(10.0, -3 + i * 0.008)});
        series->addPoints(points, clBlue);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.setLogarithmicLoad(true);
        chart.replot();
        const QPoint at = chart.axisRect()->rect().center() + QPoint(30, 40);
        const double under = chart.mapping().value().value(at.y());
        const double decades =
            std::log10(chart.mapping().value().upper() / chart.mapping().value().lower());
        QWheelEvent wheel(at, chart.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart, &wheel);
        chart.replot();
        QVERIFY(!chart.isAutoRange());
        QVERIFY(std::abs(chart.mapping().value().value(at.y()) / under - 1) < 1e-9);
        const double zoomed =
            std::log10(chart.mapping().value().upper() / chart.mapping().value().lower());
        QVERIFY(std::abs(zoomed - decades * 0.85) < 1e-9);

        // A right drag by 30 pixels moves the loads in view by the decades 30 pixels span.
        const double lower = chart.mapping().value().lower();
        const double perPixel = zoomed / chart.axisRect()->height();
        drag(&chart, Qt::RightButton, at, at + QPoint(0, 30));
        chart.replot();
        QVERIFY(std::abs(std::log10(chart.mapping().value().lower() / lower) - 30 * perPixel) <
                1e-9);

        // A left drag zooms to the loads between its corners.
        const QRect area = chart.axisRect()->rect();
        const QPoint from = area.topLeft() + QPoint(40, 30);
        const QPoint to = from + QPoint(120, 80);
        const double top = chart.mapping().value().value(from.y());
        const double bottom = chart.mapping().value().value(to.y());
        drag(&chart, Qt::LeftButton, from, to);
        chart.replot();
        QVERIFY(std::abs(chart.mapping().value().upper() / top - 1) < 1e-9);
        QVERIFY(std::abs(chart.mapping().value().lower() / bottom - 1) < 1e-9);
        // Zoomed, the log axis keeps the view when it is switched off and on again.
        chart.setLogarithmicLoad(false);
        chart.setLogarithmicLoad(true);
        chart.replot();
        QVERIFY(std::abs(chart.mapping().value().upper() / top - 1) < 1e-9);
    }

    void clearEmptiesSeriesLegendAndRange() {
        TChart chart;
        chart.resize(400, 300);
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        series->addPoint(1, 10, {}, clBlue);
        series->addPoint(2, 5, {}, clBlue);
        chart.replot();
        drag(&chart, Qt::LeftButton, {100, 100}, {200, 200});
        QVERIFY(!chart.isAutoRange());

        chart.clear();
        chart.replot();
        QCOMPARE(series->count(), 0u);
        QVERIFY(chart.isAutoRange());
        QVERIFY(chart.legendRows().isEmpty());
        QVERIFY(!chart.legend->visible());

        series->addPoint(3, 100, {}, clGreen);
        series->addPoint(4, 200, {}, clGreen);
        chart.replot();
        QCOMPARE(chart.legendRows().size(), 2);
        compareRange(chart.xAxis->range(), 3, 4, "x after clear");
        compareRange(chart.yAxis->range(), 100, 200, "y after clear");
    }
};

QTEST_MAIN(TestTChart)
#include "TestTChart.moc"
