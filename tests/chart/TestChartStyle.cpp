// A chart's colours and lines as a person sees them, read from grabbed pixels: text that follows
// the palette with 4.5:1 contrast or more, in a light and a dark palette and after a change at run
// time, legend rows that keep their colours and read on what lies behind their glyphs without a
// plate, and lines one logical pixel wide at any scale.

#include "ChartStyle.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QApplication>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

using chart::ChartStyle;

namespace {

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return p;
}

// The colour in `area` that contrasts most with `background`: the core of the text there.
QColor strongest(const QImage& image, const QRect& area, const QColor& background) {
    QColor best = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (ChartStyle::contrast(c, background) > ChartStyle::contrast(best, background))
                best = c;
        }
    return best;
}

bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestChartStyle : public QObject {
    Q_OBJECT

    std::unique_ptr<TChart> chart;
    int halos = 0;

    // A chart like Chart1 (three series, the first with a curve), or, given the points'
    // colours, like Chart2 and Chart3: one series whose legend lists more points than fit.
    void makeChart(const QList<TColor>& pointColours = {}) {
        chart = std::make_unique<TChart>();
        chart->resize(400, 250);
        if (pointColours.isEmpty()) {
            auto* s1 = new TLineSeries(chart.get(), QStringLiteral("Series1"), clRed);
            new TLineSeries(chart.get(), QStringLiteral("Series2"), clGreen);
            new TLineSeries(chart.get(), QStringLiteral("Series3"), clYellow);
            for (int i = 1; i <= 80; ++i)
                s1->addPoint(i, 300 - 4 * i, {}, clBlue);
        } else {
            auto* s = new TLineSeries(chart.get(), QStringLiteral("Series4"), clRed);
            for (int i = 1; i <= 40; ++i)
                s->addPoint(i, 200 - 0.37 * i * i, {}, pointColours[(i - 1) % pointColours.size()]);
        }
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    }

    QImage grab() {
        chart->replot();
        QImage image = chart->grab().toImage();
        image.setDevicePixelRatio(1);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Logical rectangles to physical ones of the grabbed image.
    QRect physical(const QRectF& r) const {
        const qreal dpr = chart->devicePixelRatioF();
        return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect();
    }

    // Tick labels, title and legend rows, read from the screen, against what the palette says.
    void checkReadable(const QPalette& palette) {
        const QImage image = grab();
        const QColor background = image.pixelColor(1, 1);
        QVERIFY2(near(background, palette.color(QPalette::Window), 2),
                 qPrintable(background.name()));
        const QRect plot = chart->axisRect()->rect();
        const QRect tickLabels(0, plot.top() + 10, plot.left() - 6, plot.height() - 20);
        const QColor labelText = strongest(image, physical(tickLabels), background);
        QVERIFY2(near(labelText, palette.color(QPalette::WindowText)),
                 qPrintable(labelText.name()));
        QVERIFY2(ChartStyle::contrast(labelText, background) >= 4.5,
                 qPrintable(QString::number(ChartStyle::contrast(labelText, background))));
        const QRect below(plot.left() + 10, plot.bottom() + 6, plot.width() - 20, 12);
        QVERIFY(ChartStyle::contrast(strongest(image, physical(below), background), background) >=
                4.5);
        const QRect title(0, 0, chart->width(), plot.top() - 4);
        QVERIFY(ChartStyle::contrast(strongest(image, physical(title), background), background) >=
                4.5);

        checkLegend(image, palette);
    }

    // The legend: each row in its own colour (the row counting the rest in the legend's text
    // colour), reading at 4.5:1 on what lies directly behind its glyphs, and no plate behind it.
    // Its background is the palette's base colour wherever every row reads on that.
    // Counts in `halos` the rows with something other than the background behind their glyphs.
    void checkLegend(const QImage& image, const QPalette& palette) {
        const QCPLegend* legend = chart->legend;
        const QColor box = image.pixelColor(physical(legend->outerRect()).topLeft() + QPoint(3, 3));
        bool allReadOnBase = true;
        for (const chart::LegendRow& row : chart->legendRows())
            allReadOnBase =
                allReadOnBase && (row.rest || ChartStyle::reads(ChartStyle::toQColor(row.colour),
                                                                palette.color(QPalette::Base)));
        if (allReadOnBase)
            QVERIFY2(near(box, palette.color(QPalette::Base), 2), qPrintable(box.name()));
        const QList<chart::LegendRow> rows = chart->legendRows();
        QVERIFY(!rows.isEmpty());
        halos = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const chart::LegendRow& row = rows[i];
            const QCPAbstractLegendItem* item = legend->item(i);
            const QColor own = row.rest ? legend->textColor() : ChartStyle::toQColor(row.colour);
            const QString what = row.text + u' ' + own.name();
            // The letters: from the end of the row's line to the end of its text.
            const QRect letters = physical(
                QRectF(item->rect().left() + legend->iconSize().width() + legend->iconTextPadding(),
                       item->rect().top(), QFontMetrics(legend->font()).horizontalAdvance(row.text),
                       item->rect().height()));
            // What touches the glyphs: the colour found most often beside their pixels (those
            // near the text's own colour, smoothed as they are).
            const auto glyph = [&](int x, int y) { return near(image.pixelColor(x, y), own, 64); };
            QHash<QRgb, int> touching;
            int glyphPixels = 0;
            for (int y = letters.top(); y <= letters.bottom(); ++y)
                for (int x = letters.left(); x <= letters.right(); ++x) {
                    if (!glyph(x, y))
                        continue;
                    ++glyphPixels;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (!glyph(x + dx, y + dy))
                                ++touching[image.pixel(x + dx, y + dy)];
                }
            QVERIFY2(glyphPixels >= 5, qPrintable(what));
            const QRgb behind =
                std::max_element(touching.constKeyValueBegin(), touching.constKeyValueEnd(),
                                 [](auto a, auto b) { return a.second < b.second; })
                    ->first;
            QVERIFY2(ChartStyle::contrast(own, QColor(behind)) >= 4.5,
                     qPrintable(what + " on " + QColor(behind).name()));
            halos += behind != box.rgb();
            // The background itself where it serves: a halo only where it does not.
            if (ChartStyle::reads(own, box))
                QVERIFY2(behind == box.rgb(), qPrintable(what + " on " + QColor(behind).name()));
            // No plate: above the glyphs the row shows the legend's background all along.
            for (int x = letters.left(); x <= letters.right(); ++x)
                QVERIFY2(
                    image.pixel(x, letters.top()) == box.rgb(),
                    qPrintable(what + " over " + QColor(image.pixel(x, letters.top())).name()));
        }
    }

private slots:
    void init() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void cleanup() {
        chart.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void contrast_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same") << QColor(Qt::red) << QColor(Qt::red) << 1.0;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
        QTest::newRow("yellow on black") << QColor(Qt::yellow) << QColor(Qt::black) << 19.556;
    }
    void contrast() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(std::abs(ChartStyle::contrast(a, b) - ratio) < 0.01);
        QVERIFY(std::abs(ChartStyle::contrast(b, a) - ratio) < 0.01);
    }

    // The legend's background: the palette's base colour where every row reads on it, else the
    // nearest shade of it on which the most rows read.
    void backgroundForRows_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QList<QColor>>("texts");
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("farthest"); // from the base, in any channel
        const QColor white(Qt::white);
        const QColor dark(35, 35, 35);
        const QColor red(Qt::red), green(0, 128, 0), blue(Qt::blue), yellow(Qt::yellow);
        QTest::newRow("green on white") << white << QList{green, green} << 2 << 0;
        QTest::newRow("green and blue on white") << white << QList{green, blue} << 2 << 0;
        QTest::newRow("red on white") << white << QList{red, red, red} << 3 << 255;
        QTest::newRow("red, green, yellow on white")
            << white << QList{red, green, yellow} << 2 << 255;
        QTest::newRow("two greens, one red on white")
            << white << QList{green, red, green} << 2 << 0;
        QTest::newRow("yellow on dark") << dark << QList{yellow} << 1 << 0;
        QTest::newRow("red on dark, a shade darker") << dark << QList{red} << 1 << 13;
        QTest::newRow("green on dark") << dark << QList{green} << 1 << 255;
        QTest::newRow("blue on dark") << dark << QList{blue} << 1 << 255;
        QTest::newRow("no rows") << dark << QList<QColor>{} << 0 << 0;
    }
    void backgroundForRows() {
        QFETCH(QColor, base);
        QFETCH(QList<QColor>, texts);
        QFETCH(int, reading);
        QFETCH(int, farthest);
        const QColor chosen = ChartStyle::backgroundFor(base, texts);
        int read = 0;
        for (const QColor& text : texts)
            read += ChartStyle::reads(text, chosen);
        QCOMPARE(read, reading);
        const int distance =
            std::max({std::abs(chosen.red() - base.red()), std::abs(chosen.green() - base.green()),
                      std::abs(chosen.blue() - base.blue())});
        QVERIFY2(distance <= farthest, qPrintable(chosen.name()));
        if (farthest == 0)
            QCOMPARE(chosen, base);
        // Whatever a text's colour, black or white serves it: a halo never fails.
        for (const QColor& text : texts)
            QVERIFY(ChartStyle::reads(text, ChartStyle::strongest(text)));
    }

    // The legends of the window's three charts and of points in every fixed colour, in the
    // default and a dark palette.
    void legendRowsRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QList<TColor>>("points");
        // Rows with a halo: where no background serves them all, those the chosen one does not.
        QTest::addColumn<int>("halos"); // -1: some, not all
        const struct {
            const char* name;
            QList<TColor> points;
            int halos;
            int halosInTheDark;
        } legends[] = {{"three series", {}, 1, 1},
                       {"red points", {clRed}, 0, 0},
                       {"green points", {clGreen}, 0, 0},
                       {"blue points", {clBlue}, 0, 0},
                       {"yellow points", {clYellow}, 0, 0},
                       {"points of four colours", {clRed, clGreen, clBlue, clYellow}, -1, -1}};
        for (const bool dark : {false, true})
            for (const auto& legend : legends)
                QTest::addRow("%s, %s palette", legend.name, dark ? "dark" : "default")
                    << dark << legend.points << (dark ? legend.halosInTheDark : legend.halos);
    }
    void legendRowsRead() {
        QFETCH(bool, dark);
        QFETCH(QList<TColor>, points);
        QFETCH(int, halos);
        if (dark)
            QApplication::setPalette(darkPalette());
        makeChart(points);
        checkReadable(dark ? darkPalette() : chart->palette());
        if (halos >= 0)
            QCOMPARE(this->halos, halos);
        else
            QVERIFY(this->halos > 0 && this->halos < chart->legendRows().size() - 1);
        // A legend of points that does not fit ends in the row that counts the rest.
        if (!points.isEmpty())
            QVERIFY(chart->legendRows().back().rest);
    }

    void followsAPaletteChangeAtRunTime() {
        makeChart();
        checkReadable(chart->palette());
        QApplication::setPalette(darkPalette());
        QCoreApplication::processEvents();
        checkReadable(darkPalette());
        QApplication::setPalette(QApplication::style()->standardPalette());
        QCoreApplication::processEvents();
        checkReadable(QApplication::style()->standardPalette());
        // A palette of the chart's own, and a new style, count too.
        QPalette own = darkPalette();
        own.setColor(QPalette::Window, QColor(0, 0, 96));
        own.setColor(QPalette::WindowText, QColor(255, 255, 160));
        chart->setPalette(own);
        checkReadable(own);
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Windows")));
        chart->setStyle(style.get());
        QCOMPARE(chart->style().background(), chart->palette().color(QPalette::Window));
        checkReadable(chart->palette());
        chart->setStyle(nullptr);
    }

    void zoomBandAndToolTipFollowThePalette() {
        QApplication::setPalette(darkPalette());
        makeChart();
        const ChartStyle& style = chart->style();
        QCOMPARE(chart->selectionRect()->pen().color(), darkPalette().color(QPalette::Highlight));
        QCOMPARE(chart->selectionRect()->brush().color().rgb(),
                 darkPalette().color(QPalette::Highlight).rgb());
        QVERIFY(ChartStyle::contrast(style.toolTipText(), style.toolTipBackground()) >= 4.5);
        QCOMPARE(style.toolTipBackground(), darkPalette().color(QPalette::ToolTipBase));
    }

    // Run with QT_SCALE_FACTOR set: axes and curves are whole device pixels wide, about one
    // logical pixel, and crisp (every pixel of the line in its full colour).
    void linesAreOneLogicalPixel() {
        makeChart();
        const qreal dpr = chart->devicePixelRatioF();
        const int expected = std::max(1, static_cast<int>(std::lround(dpr)));
        const QImage image = grab();
        const QColor text = chart->style().text();
        const QRect plot = physical(chart->axisRect()->rect());

        // The left axis, crossed by a row halfway down.
        const int y = plot.center().y();
        int axis = 0;
        for (int x = plot.left() - 4; x <= plot.left() + 4; ++x)
            axis += image.pixelColor(x, y) == text;
        QCOMPARE(axis, expected);

        // The curve, crossed by a column: only full blue, no blend at its sides.
        const int x = plot.center().x();
        int blue = 0;
        int blended = 0;
        for (int yy = plot.top(); yy <= plot.bottom(); ++yy) {
            const QColor c = image.pixelColor(x, yy);
            if (c == QColor(Qt::blue))
                ++blue;
            else if (c.blue() > c.red() + 60)
                ++blended;
        }
        QVERIFY2(blue >= expected && blue <= 3 * expected, qPrintable(QString::number(blue)));
        QCOMPARE(blended, 0);
    }
};

QTEST_MAIN(TestChartStyle)
#include "TestChartStyle.moc"
