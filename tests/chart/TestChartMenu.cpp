// A chart's menu and what it does, headless: pictures saved in each format and read back, the
// clipboard copy, files that cannot be written, overwriting only once a file is whole, and the
// mouse: right click, right drag, wheel and double click.
#include "BackgroundExport.h"
#include "ChartExporter.h"
#include "ChartMenu.h"
#include "ModalWatcher.h"
#include "SafeFileWriter.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <csignal>
#include <sys/resource.h>

namespace {

// Differs from the clRed given to the series in init(), so pixels of this colour can only come
// from the colour passed with each point.
constexpr TColor kCurve = clBlue;

// Keeps the channel order of the TColor as it is, red in the high byte as in a QRgb, and only adds
// full opacity; no bytes are swapped.
QColor qcolor(TColor c) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | c));
}

// Counts exact matches only: the masks drop alpha, and a pixel blended by anti-aliasing is not
// counted. A null image has no pixels and gives 0, so a "more than 100" check also fails on a
// picture that did not load.
int pixelsOf(const QImage& image, TColor colour) {
    const QRgb wanted = qcolor(colour).rgb();
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            found += (image.pixel(x, y) & 0xFFFFFFu) == (wanted & 0xFFFFFFu);
    return found;
}

// An unreadable file and an empty one both give an empty array, so callers compare with the
// contents they expect. The file closes when the function returns.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In the chart's widget coordinates, as QTest's mouse functions take them. The axis rectangle has
// its place only once the chart is laid out, which init() sees to with its replot.
QPoint centreOf(const TChart& chart) {
    return chart.axisRect()->rect().center();
}

// Null when no popup is open and also when the open one is not a menu. It looks once and does not
// wait, so a menu must already be up when the click returns.
QMenu* openPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Closing one popup can bring another beneath it to the front, so the active one is asked for
// again until there is none.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Qt counts wheel turns in eighths of a degree, 120 to a notch; positive turns zoom in. Several
// notches go as one event: 2 give an angle delta of 240, not two events of 120. sendEvent delivers
// at once, so a test can check the range on its next line.
void wheel(QWidget* widget, QPoint at, int notches) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase() once, init() and cleanup() around each
// test and each data row. So the chart, its menu and series are new every time, while the folder
// and the file chooser last for the whole run.
class TestChartMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<TChart> chart;
    // Made anew by init() for the current chart and not deleted here; not to be used once
    // cleanup() has reset the chart.
    TLineSeries* series = nullptr;
    // Shared by all tests, so files of earlier ones are still there. Tests that look for leftovers
    // therefore compare listings from before and after, or filter by name, instead of expecting an
    // empty folder.
    QTemporaryDir dir;
    QString chosen;   // what the file chooser answers
    QString proposed; // what it was offered
    // Set back to 0 by init(), so a test counts only its own calls.
    int chooserCalls = 0;

    // For relative names only: QTemporaryDir does not join an absolute path to the folder. A test
    // with absolute paths must tell them apart first.
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Replaces the file dialog, which would wait for a user. The function captures this and
        // reads the answer when it is called, so setting it once is enough, but a test must set
        // chosen before it performs an action that asks for a file.
        ChartMenu::setFileChooser(
            [this](QWidget*, const QString&, const QString& offered, const QStringList&, QString*) {
                ++chooserCalls;
                proposed = offered;
                return chosen;
            });
    }

    // The steps build on each other: the window must be exposed before mouse events and popups
    // work, and the replot settles the axis ranges and the plot's place, from which the tests take
    // their coordinates.
    void init() {
        chart = std::make_unique<TChart>();
        // Not ASCII on purpose of the check on the proposed file name, which is built from the
        // caption.
        chart->setCaption(QStringLiteral("Общее"));
        new ChartMenu(chart.get());
        chart->resize(400, 300);
        series = new TLineSeries(chart.get(), QStringLiteral("Series1"), clRed);
        // x runs from 1 to 50 while y falls from 1000 to 20. All loads are above zero, so they can
        // be drawn on a logarithmic axis, and the plot's top right corner stays empty for the
        // hover test.
        for (int i = 1; i <= 50; ++i)
            series->addPoint(i, 1000.0 / i, {}, kCurve);
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
        chart->replot();
        chooserCalls = 0;
    }

    void cleanup() {
        // Before the chart goes: a check that fails returns from its test at once and can leave a
        // menu open, which would then be the active popup in the next test.
        closePopups();
        chart.reset();
    }

    void savesEachFormatThatReadsBackWithTheCurve_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "picture.png";
        QTest::newRow("svg") << "picture.svg";
        QTest::newRow("pdf") << "picture.pdf";
        QTest::newRow("type added to a bare name") << "picture";
    }

    void savesEachFormatThatReadsBackWithTheCurve() {
        QFETCH(QString, name);
        chosen = path(name);
        ChartMenu::perform(ChartMenu::Action::SaveImage, chart.get());
        QCOMPARE(chooserCalls, 1);
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Общее.png"));
        // A name without a suffix is expected to get ".png": "picture" becomes "picture.png",
        // while "picture.svg" stays as chosen.
        const QString file = QFileInfo(chosen).suffix().isEmpty() ? chosen + ".png" : chosen;
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        const QByteArray bytes = contents(file);
        const QString suffix = QFileInfo(file).suffix();

        if (suffix == "png") {
            QImage image;
            QVERIFY(image.loadFromData(bytes, "PNG"));
            // In device pixels: a chart of 400 by 300 on a screen of ratio 2 gives 800 by 600.
            QCOMPARE(image.size(), chart->size() * chart->devicePixelRatio());
            QVERIFY(pixelsOf(image, kCurve) > 100);
        } else if (suffix == "svg") {
            // Looks for elements stroked in the curve's colour, which shows that the curve was
            // saved as lines; a bitmap embedded in the SVG would have no such stroke.
            QXmlStreamReader xml(bytes);
            int curveStrokes = 0;
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement &&
                    xml.attributes().value("stroke").compare(QLatin1String("#0000ff"),
                                                             Qt::CaseInsensitive) == 0)
                    ++curveStrokes;
            }
            // The reader is also at its end after an error, so broken XML leaves the loop quietly
            // and shows only here.
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            QVERIFY(curveStrokes > 0);
            QSvgRenderer svg(bytes);
            QVERIFY(svg.isValid());
            // In the chart's logical size with its origin at 0, whatever the screen's pixel ratio.
            QCOMPARE(svg.viewBox(), QRect(QPoint(), chart->size()));
            QImage image(chart->size(), QImage::Format_RGB32);
            // A new QImage holds undefined pixels, which could otherwise be counted as the curve.
            image.fill(Qt::white);
            QPainter painter(&image);
            svg.render(&painter);
            painter.end();
            QVERIFY(pixelsOf(image, kCurve) > 100);
        } else {
            QVERIFY(bytes.startsWith("%PDF"));
            // Without anti-aliasing the curve keeps its exact colour in the rendered page.
            QProcess render;
            // At the chart's own resolution the page comes out at the chart's size in pixels. At
            // 96 dpi, for example, 400 pixels are 300 points on the page, and rendering those at
            // 96 dpi gives 400 again.
            const QString dpi = QString::number(chart->logicalDpiX());
            // The last argument is the output name without a suffix; with -singlefile the tool
            // adds just ".png" and no page number, hence page.png below.
            render.start("pdftoppm", {"-png", "-r", dpi, "-aa", "no", "-aaVector", "no",
                                      "-singlefile", file, path("page")});
            // False too when pdftoppm is not installed or takes over 30 seconds, so the test needs
            // that tool on the path.
            QVERIFY2(render.waitForFinished(30000) && render.exitCode() == 0,
                     qPrintable(render.readAllStandardError()));
            QImage page(path("page.png"));
            QVERIFY(!page.isNull());
            QCOMPARE(page.size(), chart->size());
            QVERIFY(pixelsOf(page, kCurve) > 100);
        }
    }

    // The page holds the chart scaled to its width, text in proportion to the lines.
    void printsTheChartScaledToThePage() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("printed.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(ChartExporter::print(*chart, printer));
        QVERIFY(contents(path("printed.pdf")).startsWith("%PDF"));
        QProcess render;
        // The same 96 dpi as asked of the page layout below, so the printable area in pixels fits
        // the rendered page directly.
        render.start("pdftoppm", {"-png", "-r", "96", "-aa", "no", "-aaVector", "no", "-singlefile",
                                  path("printed.pdf"), path("printed")});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(path("printed.png"));
        const QRectF paper = printer.pageLayout().paintRectPixels(96);
        // How much the chart grows on paper: a printable width of 800 pixels for a chart 400 wide
        // would give 2.
        const double scale = paper.width() / chart->width();
        // The page's picture, brought back to the chart's size, looks like the chart's own
        // picture: text as large as on the screen in proportion to the lines.
        const QImage printed =
            page.copy(paper.toRect())
                .copy(0, 0, qRound(chart->width() * scale), qRound(chart->height() * scale))
                .scaled(chart->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage screen = chart->toPixmap().toImage();
        // A pixel differs when its grey is more than 96 of 255 levels off, which lets scaling and
        // smoothing pass. Fewer than a twentieth may: of 400 by 300, that is under 6000 of
        // 120,000.
        int differing = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                differing += qAbs(qGray(printed.pixel(x, y)) - qGray(screen.pixel(x, y))) > 96;
        QVERIFY2(differing < screen.width() * screen.height() / 20,
                 qPrintable(QString::number(differing)));
        // The bound grows with the scale, not its square, as a curve gets longer in proportion to
        // it.
        QVERIFY(pixelsOf(page, kCurve) > 100 * scale);
    }

    void copiesThePictureAtTheScreensPixelRatio() {
        // So that a picture left from before cannot pass for the copy.
        QApplication::clipboard()->clear();
        ChartMenu::perform(ChartMenu::Action::CopyImage, chart.get());
        const QImage image = QApplication::clipboard()->image();
        QCOMPARE(image.size(), chart->size() * chart->devicePixelRatio());
        QVERIFY(pixelsOf(image, kCurve) > 100);
        // The clipboard's image is checked by its size in pixels; the ratio itself is checked on
        // the pixmap from the exporter.
        const QPixmap sharp = ChartExporter::pixmap(*chart);
        QCOMPARE(sharp.devicePixelRatio(), chart->devicePixelRatioF());
    }

    // Tests run as root, for whom permission bits do not stop a write; these places refuse
    // every user: a path through a plain file, and the kernel's process folder.
    void aFileThatCannotBeWrittenShowsTheReasonAndLeavesNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("parent is a file") << "plain/picture.png"
                                          << "";
        QTest::newRow("kernel folder") << "/proc/self/picture.png"
                                       << "";
    }

    void aFileThatCannotBeWrittenShowsTheReasonAndLeavesNothing() {
        QFETCH(QString, file);
        // Makes the plain file that the first row's path leads through, and closes it before the
        // listing below is taken.
        QFile plain(path("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        chosen = file.startsWith('/') ? file : path(file);
        const QStringList before = QDir(QFileInfo(chosen).absolutePath()).entryList();
        {
            // In place before the action, since the box appears while perform() runs and is
            // recorded by the watcher.
            ModalWatcher watcher;
            ChartMenu::perform(ChartMenu::Action::SaveImage, chart.get());
            QCOMPARE(watcher.boxes().size(), 1u);
            const ModalWatcher::Box& box = watcher.boxes().front();
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(chosen)), qPrintable(box.text));
            // The system's reason follows the name.
            QVERIFY2(box.text.section(QStringLiteral("”"), 1).size() > 4, qPrintable(box.text));
            qInfo("%s", qPrintable(box.text));
        }
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(QDir(QFileInfo(chosen).absolutePath()).entryList(), before);
    }

    void overwritingReplacesTheOldFileOnlyWhenTheNewOneIsWhole() {
        const QString file = path("data.csv");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
        old.close();

        bool oldSeenMidway = false;
        // The callback writes the new contents in two parts and looks at the target by its name
        // between them. Finding the old text there shows that the new bytes go elsewhere until the
        // callback has returned true.
        QVERIFY(chart::writeFileSafely(nullptr, file, [&](QIODevice& out) {
            out.write("new ");
            out.waitForBytesWritten(-1);
            oldSeenMidway = contents(file) == "old contents\n";
            return out.write("contents\n") > 0;
        }));
        QVERIFY(oldSeenMidway);
        QCOMPARE(contents(file), QByteArray("new contents\n"));
        // A temporary file with "data" in its name would show up beside the target here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter("data"), QStringList{"data.csv"});
    }

    // A write that fails midway (here: the file-size limit, which binds root too) leaves the old
    // file as it was and no temporary file behind.
    void aWriteThatFailsMidwayKeepsTheOldFile() {
        // With the 50 points from init() this makes 5000, so even one byte a row would exceed the
        // limit of 4096 bytes set below.
        for (int i = 51; i <= 5000; ++i)
            series->addPoint(i, 1.0 / 3 / i, {}, kCurve);
        const QString file = path("kept.csv");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\n");
        old.close();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);

        chosen = file;
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead, the "File too large" looked for below.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; with the hard one unchanged, the saved value can be set
        // again.
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Kept outside the watcher's scope so that the boxes can be checked after the limit and
        // the signal are restored; a check failing down there then leaves neither in force for
        // later tests.
        std::vector<ModalWatcher::Box> boxes;
        {
            ModalWatcher watcher;
            ChartMenu::perform(ChartMenu::Action::ExportData, chart.get());
            // Written in the background, under the limit still.
            QTRY_VERIFY(!chart::BackgroundExport::busy(chart.get()));
            boxes = watcher.boxes();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QCOMPARE(boxes.size(), 1u);
        QVERIFY2(boxes.front().text.contains(file), qPrintable(boxes.front().text));
        QVERIFY2(boxes.front().text.contains("File too large"), qPrintable(boxes.front().text));
        QCOMPARE(contents(file), QByteArray("old contents\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    }

    void rightClickOpensTheMenuWithResetZoomOnlyWhileZoomed() {
        const QPoint at = centreOf(*chart);
        QTest::mouseClick(chart.get(), Qt::RightButton, Qt::NoModifier, at);
        QMenu* menu = openPopup();
        QVERIFY(menu);
        QStringList texts;
        // Separators have no place in the expected list; the order of the other entries counts.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        QCOMPARE(texts, (QStringList{"Reset zoom", "Logarithmic load axis", "Draw runs separately",
                                     "Copy image", "Save image…", "Export data…", "Print…",
                                     "Clear chart", "Clear all charts"}));
        QVERIFY(!menu->actions().front()->isEnabled());
        closePopups();

        wheel(chart.get(), at, 1);
        // A new click and lookup, as the enabled state is checked on a menu opened after the zoom
        // and not on the one closed before it.
        QTest::mouseClick(chart.get(), Qt::RightButton, Qt::NoModifier, at);
        menu = openPopup();
        QVERIFY(menu);
        QAction* reset = menu->actions().front();
        QVERIFY(reset->isEnabled());
        reset->trigger();
        QTRY_VERIFY(chart->isAutoRange());
    }

    // The menu's checkable item switches the load axis to decades and back, and a picture saved
    // meanwhile shows the curve on it.
    void logarithmicLoadAxisFromTheMenu() {
        // Opens the menu anew at each call, so the check mark is the one shown on opening, and
        // finds the item by its object name, not its text. The menu stays open for the caller to
        // trigger and close; null if there is no menu or no such item.
        const auto item = [this] {
            QTest::mouseClick(chart.get(), Qt::RightButton, Qt::NoModifier, centreOf(*chart));
            QMenu* menu = openPopup();
            return menu ? menu->findChild<QAction*>(QStringLiteral("LogarithmicLoad")) : nullptr;
        };
        QAction* logarithmic = item();
        QVERIFY(logarithmic && logarithmic->isCheckable());
        QVERIFY(!logarithmic->isChecked());
        logarithmic->trigger();
        closePopups();
        QVERIFY(chart->logarithmicLoad());
        chosen = path("decades.png");
        ChartMenu::perform(ChartMenu::Action::SaveImage, chart.get());
        QImage image;
        QVERIFY(image.load(chosen));
        QVERIFY(pixelsOf(image, kCurve) > 100);
        // Labels of the load axis in decades, 20 to 1000 here.
        QVERIFY2(chart->yAxis->tickVectorLabels().contains(QLocale().toString(1000.0, 'f', 0)),
                 qPrintable(chart->yAxis->tickVectorLabels().join(' ')));
        logarithmic = item();
        QVERIFY(logarithmic && logarithmic->isChecked());
        logarithmic->trigger();
        closePopups();
        QVERIFY(!chart->logarithmicLoad());
    }

    // "Draw runs separately" is off by default, and checking it sets the chart drawing runs apart;
    // unchecking it gives the one line back.
    void runsApartFromTheMenu() {
        // As in the test above: a fresh menu each time, left open for the caller, who closes it
        // after triggering the item.
        const auto item = [this] {
            QTest::mouseClick(chart.get(), Qt::RightButton, Qt::NoModifier, centreOf(*chart));
            QMenu* menu = openPopup();
            return menu ? menu->findChild<QAction*>(QStringLiteral("RunsApart")) : nullptr;
        };
        QVERIFY(!chart->runsApart());
        QAction* apart = item();
        QVERIFY(apart && apart->isCheckable());
        QCOMPARE(apart->text(), QStringLiteral("Draw runs separately"));
        QVERIFY(!apart->isChecked());
        apart->trigger();
        closePopups();
        QVERIFY(chart->runsApart());
        apart = item();
        QVERIFY(apart && apart->isChecked());
        apart->trigger();
        closePopups();
        QVERIFY(!chart->runsApart());
    }

    void rightDragScrollsAndOpensNoMenu() {
        const QPoint from = centreOf(*chart);
        // Dragging right pulls the plot along with the mouse, so smaller x values come into view
        // and the lower end of the range falls.
        const QPoint to = from + QPoint(40, 0);
        const QCPRange before = chart->xAxis->range();
        QTest::mousePress(chart.get(), Qt::RightButton, Qt::NoModifier, from);
        QTest::mouseMove(chart.get(), from + QPoint(20, 0));
        QTest::mouseMove(chart.get(), to);
        QTest::mouseRelease(chart.get(), Qt::RightButton, Qt::NoModifier, to);
        QVERIFY(!openPopup());
        QVERIFY(!chart->isAutoRange());
        QVERIFY(chart->xAxis->range().lower < before.lower);

        // A wobble of a pixel is still a click.
        QTest::mousePress(chart.get(), Qt::RightButton, Qt::NoModifier, from);
        QTest::mouseMove(chart.get(), from + QPoint(1, 1));
        QTest::mouseRelease(chart.get(), Qt::RightButton, Qt::NoModifier, from + QPoint(1, 1));
        // The menu left open here is closed by cleanup().
        QVERIFY(openPopup());
    }

    void wheelZoomsAroundTheMouseAndDoubleClickRestores() {
        // Away from the centre, so that zooming around the middle of the plot would move the point
        // under the mouse and fail the checks below.
        const QPoint at = chart->axisRect()->rect().topLeft() + QPoint(60, 40);
        const double x = chart->xAxis->pixelToCoord(at.x());
        const double y = chart->yAxis->pixelToCoord(at.y());
        const double width = chart->xAxis->range().size();
        const double height = chart->yAxis->range().size();
        wheel(chart.get(), at, 2);
        QVERIFY(!chart->isAutoRange());
        // Each notch leaves 0.85 of the range: two turn the 49 from x = 1 to 50 into 49 × 0.7225 =
        // 35.4025. The tolerance is relative to the range, for rounding only.
        QVERIFY(qAbs(chart->xAxis->range().size() - width * 0.85 * 0.85) < 1e-9 * width);
        QVERIFY(qAbs(chart->yAxis->range().size() - height * 0.85 * 0.85) < 1e-9 * height);
        // The point under the mouse stays under it.
        QVERIFY(qAbs(chart->xAxis->pixelToCoord(at.x()) - x) < 1e-9 * width);
        QVERIFY(qAbs(chart->yAxis->pixelToCoord(at.y()) - y) < 1e-9 * height);
        // Turning back must divide by the same factor, so the same number of notches restores the
        // width.
        wheel(chart.get(), at, -2);
        QVERIFY(qAbs(chart->xAxis->range().size() - width) < 1e-9 * width);

        QTest::mouseDClick(chart.get(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(chart->isAutoRange());
        // The double click switches the automatic range on; the replot then fits the axes to the
        // points, whose first and last x are 1 and 50.
        chart->replot();
        QCOMPARE(chart->xAxis->range().lower, 1.0);
        QCOMPARE(chart->xAxis->range().upper, 50.0);
    }

    void zoomedChartShowsAMarkOnScreenOnly() {
        const QImage plain = chart->grab().toImage();
        // Zooms in and restores before comparing, so a mark that outlived the zoom would show as a
        // difference from the plain picture.
        wheel(chart.get(), centreOf(*chart), 1);
        chart->restoreAutoRange();
        chart->replot();
        QCOMPARE(chart->grab().toImage(), plain);
        wheel(chart.get(), centreOf(*chart), 1);
        chart->replot();
        const QImage zoomed = chart->grab().toImage();
        // The mark sits in the plot's top right corner.
        const QRect corner(chart->axisRect()->rect().topRight() - QPoint(80, -2), QSize(80, 20));
        // Both pictures are taken at the same zoom, so what differs in this corner is the mark:
        // grab() has it and toPixmap(), the picture without it, does not.
        QVERIFY(zoomed.copy(corner) != chart->toPixmap().toImage().copy(corner));
    }

    void hoveringAnEmptyAreaExplainsZoomingOnce() {
        const QPoint empty = chart->axisRect()->rect().topRight() + QPoint(-10, 10);
        // No point is near enough to have a tip of its own, which would be shown in place of the
        // hint.
        QVERIFY(chart->toolTipAt(empty).isEmpty());
        QHelpEvent first(QEvent::ToolTip, empty, chart->mapToGlobal(empty));
        QApplication::sendEvent(chart.get(), &first);
        QTRY_COMPARE(QToolTip::text(), TChart::usageHint());
        QToolTip::hideText();
        // Hiding a tip takes effect with a delay. Without this wait, the check at the end could
        // still see the first one.
        QTRY_VERIFY(!QToolTip::isVisible());
        QHelpEvent again(QEvent::ToolTip, empty, chart->mapToGlobal(empty));
        QApplication::sendEvent(chart.get(), &again);
        QVERIFY(!QToolTip::isVisible());
    }

    // A chart with points asks first, Cancel the default; Discard empties it.
    void clearingFromTheMenuEmptiesTheChart() {
        ModalWatcher watcher;
        ChartMenu::perform(ChartMenu::Action::ClearChart, chart.get());
        // The watcher's answer is not set yet, so the first question is declined and the points
        // must still be there.
        QVERIFY(series->count() > 0u);
        watcher.answer = QMessageBox::Discard;
        ChartMenu::perform(ChartMenu::Action::ClearChart, chart.get());
        QCOMPARE(series->count(), 0u);
        // Both attempts asked, the declined one and the confirmed one.
        QCOMPARE(watcher.boxes().size(), 2u);
        QCOMPARE(watcher.boxes().back().text,
                 QStringLiteral("Clear the chart “%1”?").arg(chart->caption()));
        // Clearing empties the series but keeps the object: the same pointer takes new points,
        // counted from zero.
        series->addPoint(1, 2, {}, kCurve);
        QCOMPARE(series->count(), 1u);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestChartMenu)
#include "TestChartMenu.moc"
