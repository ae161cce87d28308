// A chart's colours and lines as a person sees them, read from grabbed pixels: text that follows
// the palette with 4.5:1 contrast or more, in a light and a dark palette and after a change at run
// time, legend rows that keep their colours, and lines one logical pixel wide at any scale.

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

    // A chart like Chart1: three series, the first with a curve.
    void makeChart() {
        chart = std::make_unique<TChart>();
        chart->resize(400, 250);
        auto* s1 = new TLineSeries(chart.get(), QStringLiteral("Series1"), clRed);
        new TLineSeries(chart.get(), QStringLiteral("Series2"), clGreen);
        new TLineSeries(chart.get(), QStringLiteral("Series3"), clYellow);
        for (int i = 1; i <= 80; ++i)
            s1->addPoint(i, 300 - 4 * i, {}, clBlue);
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

        // The legend: the palette's base colour inside its frame, each row in its own colour
        // on something it reads on.
        const QRect legend = chart->legend->outerRect();
        const QColor legendBack = image.pixelColor(physical(legend).topLeft() + QPoint(3, 3));
        QVERIFY2(near(legendBack, palette.color(QPalette::Base), 2), qPrintable(legendBack.name()));
        const TColor rowColours[] = {clRed, clGreen, clYellow};
        for (int row = 0; row < 3; ++row) {
            const QRect r = physical(chart->legend->item(row)->rect());
            const QColor own = QColor::fromRgb(0xFF000000u | rowColours[row]);
            int ownPixels = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ownPixels += image.pixelColor(x, y) == own;
            QVERIFY2(ownPixels >= 20, qPrintable(own.name()));
            // What the row's text stands on: the commonest colour behind the letters.
            const QString text = chart->legendRows().at(row).text;
            const QRect letters =
                physical(QRectF(chart->legend->item(row)->rect().left() + 16 + 4,
                                r.top() / chart->devicePixelRatioF(),
                                QFontMetrics(chart->legend->font()).horizontalAdvance(text),
                                chart->legend->item(row)->rect().height()));
            QHash<QRgb, int> counts;
            for (int y = letters.top(); y <= letters.bottom(); ++y)
                for (int x = letters.left(); x <= letters.right(); ++x)
                    ++counts[image.pixel(x, y)];
            counts.remove(own.rgb());
            const QRgb behind =
                std::max_element(counts.constKeyValueBegin(), counts.constKeyValueEnd(),
                                 [](auto a, auto b) { return a.second < b.second; })
                    ->first;
            QVERIFY2(ChartStyle::contrast(own, QColor(behind)) >= 4.5,
                     qPrintable(own.name() + " on " + QColor(behind).name()));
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

    void readableInTheDefaultPalette() {
        makeChart();
        checkReadable(chart->palette());
    }

    void readableInADarkPalette() {
        QApplication::setPalette(darkPalette());
        makeChart();
        checkReadable(darkPalette());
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
