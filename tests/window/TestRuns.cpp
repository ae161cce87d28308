// The window's runs: a record for every click, the Runs window, clearing that asks first, the run
// table exported, sessions saved and opened again (with the points back bit for bit), hostile
// session files refused with the charts unchanged, and the metadata of saved pictures read back
// with the system's own readers.

#include "AppTranslations.h"
#include "ChartMenu.h"
#include "CsvExport.h"
#include "ModalWatcher.h"
#include "RunActions.h"
#include "RunLog.h"
#include "RunTableModel.h"
#include "RunsWindow.h"
#include "SeriesPlottable.h"
#include "Session.h"
#include "SessionWriter.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace {

const QStringList kStartup{"300", "100", "90", "5", "10"};

struct Point {
    double x;
    double y;
    TColor colour;
    friend bool operator==(const Point& a, const Point& b) {
        // Bit for bit: the same doubles, not merely equal ones.
        return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 &&
               std::memcmp(&a.y, &b.y, sizeof a.y) == 0 && a.colour == b.colour;
    }
};

std::vector<Point> pointsOf(const TLineSeries& series) {
    std::vector<Point> points;
    points.reserve(series.count());
    for (std::size_t i = 0; i < series.count(); ++i)
        points.push_back({series.xValue(i), series.yValue(i), series.color(i)});
    return points;
}

// Everything the five series of a window hold, in order.
std::vector<std::vector<Point>> everyPoint(const TForm1& form) {
    std::vector<std::vector<Point>> all;
    for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
        const TChart* chart = form.findChild<TChart*>(QString::fromLatin1(name));
        for (int s = 0; s < chart->seriesCount(); ++s)
            all.push_back(pointsOf(*chart->series(s)));
    }
    return all;
}

std::array<std::string, 5> texts(const QStringList& list) {
    std::array<std::string, 5> result;
    for (std::size_t k = 0; k < result.size(); ++k)
        result[k] = list[static_cast<qsizetype>(k)].toStdString();
    return result;
}

QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestRuns : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::unique_ptr<AppTranslations> translations;
    QTemporaryDir dir;
    QString chosen;

    template <class T> T* find(const TForm1& in, const char* name) const {
        T* w = in.findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s in the form", name);
        return w;
    }
    TChart* chart(const char* name) const { return find<TChart>(*form, name); }
    void setFields(const QStringList& list) {
        const char* names[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
        for (int i = 0; i < 5; ++i)
            find<QLineEdit>(*form, names[i])->setText(list[i]);
    }
    void click() { QTest::mouseClick(find<QPushButton>(*form, "Button1"), Qt::LeftButton); }
    std::unique_ptr<TForm1> shownForm() const {
        auto made = std::make_unique<TForm1>();
        made->setProgressDelay(60000);
        made->show();
        if (!QTest::qWaitForWindowExposed(made.get()))
            qFatal("the window did not show");
        return made;
    }
    // A run made as a click makes it, from texts no field could be set to.
    void makeRun(const QStringList& list) {
        try {
            form->runs().run(form->runLog().nextNumber(), texts(list), {});
        } catch (...) {
            QFAIL("a run threw");
        }
    }
    // A mixed set of runs: ended with two D, failed at t = 0, a text that does not convert, and
    // a long run cancelled through its progress dialog.
    void mixedRuns() {
        ModalWatcher watcher(30);
        setFields(kStartup);
        click();
        setFields({"300", "100", "50", "5", "10"});
        click();
        setFields({"300", "100", "90", "5", "0"});
        click();
        setFields({"300", "1 00", "90", "5", "10"});
        click();
        form->setProgressDelay(0);
        setFields({"300", "100", "5000001", "5", "0"});
        click();
        form->setProgressDelay(60000);
        QCOMPARE(form->runLog().size(), 5u);
        QCOMPARE(form->runLog().records().back().outcome, model::RunOutcome::Cancelled);
    }

    // The Runs window of a window made in the locale after `runs` runs (one of them failing with
    // the longest message a run of the start-up texts can have), opened by its key.
    RunsWindow* openRunsWindow(const QLocale& locale, int runs) {
        QLocale::setDefault(locale);
        translations = std::make_unique<AppTranslations>(locale);
        form = shownForm();
        for (int k = 0; k < runs; ++k)
            makeRun(k == 1 ? QStringList{"300", "100", "90", "5", "0"} : kStartup);
        makeRun({"300", "1 00", "90", "5", "10"});
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("the window was not activated");
        QTest::keyClick(form.get(), Qt::Key_F2);
        RunsWindow* window = form->runs().runsWindow();
        if (window == nullptr || !QTest::qWaitForWindowExposed(window))
            qFatal("the Runs window did not show");
        return window;
    }

    // The locales and numbers of runs the Runs window is opened with.
    static void runsWindowSizesData() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("runs");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("English, 3 runs") << english << 3;
        QTest::newRow("English, 100 runs") << english << 100;
        QTest::newRow("Russian, 3 runs") << russian << 3;
        QTest::newRow("Russian, 100 runs") << russian << 100;
        QTest::newRow("German, 3 runs") << german << 3;
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(dir.isValid());
        ChartMenu::setFileChooser([this](QWidget*, const QString&, const QString&,
                                         const QStringList&, QString*) { return chosen; });
        ChartMenu::setOpenChooser([this](QWidget*, const QString&, const QString&,
                                         const QStringList&) { return chosen; });
    }

    void init() { form = shownForm(); }
    void cleanup() {
        form.reset();
        translations.reset();
        QLocale::setDefault(QLocale::c());
    }

    void everyClickIsRecorded_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<quint64>>("points");
        QTest::newRow("start-up") << kStartup << int(model::RunOutcome::Ended) << QString()
                                  << QList<quint64>{89, 49, 80};
        QTest::newRow("D 50") << QStringList{"300", "100", "50", "5", "10"}
                              << int(model::RunOutcome::Ended) << QString()
                              << QList<quint64>{49, 49, 111};
        QTest::newRow("t 0") << QStringList{"300", "100", "90", "5", "0"}
                             << int(model::RunOutcome::Error)
                             << QStringLiteral("Invalid floating point operation")
                             << QList<quint64>{89, 49, 0};
        QTest::newRow("bad text") << QStringList{"300", "abc", "90", "5", "10"}
                                  << int(model::RunOutcome::Error)
                                  << QStringLiteral("'abc' is not a valid integer value")
                                  << QList<quint64>{0, 0, 0};
    }

    // Each click's record, after a first run that numbers it 2; its points are what it added.
    void everyClickIsRecorded() {
        QFETCH(QStringList, fields);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(QList<quint64>, points);
        ModalWatcher watcher;
        click();
        setFields(fields);
        click();
        const RunLog& log = form->runLog();
        QCOMPARE(log.size(), 2u);
        const model::RunRecord& record = log.records().back();
        QCOMPARE(record.number, 2u);
        QCOMPARE(record.texts, texts(fields));
        QCOMPARE(int(record.outcome), outcome);
        if (!message.isEmpty()) {
            QCOMPARE(QString::fromStdString(record.message), message);
            QCOMPARE(watcher.boxes().back().text, message + QLatin1Char('.'));
        }
        const auto first = log.records().front().points;
        QCOMPARE(first, (std::array<std::uint64_t, 3>{89, 49, 80}));
        for (std::size_t p = 0; p < 3; ++p)
            QCOMPARE(record.points[p], points[static_cast<qsizetype>(p)]);
        QCOMPARE(chart("Chart2")->series(0)->count(), first[0] + record.points[0]);
        QCOMPARE(chart("Chart3")->series(0)->count(), first[1] + record.points[1]);
        QCOMPARE(chart("Chart1")->series(0)->count(), first[2] + record.points[2]);
    }

    // After runs that end, fail at t = 0, fail on a text and are cancelled, every point of each
    // phase's series names the run that added it: a run's points there are as many as its
    // record says, and the run before a cancelled one is still itself.
    void everyPointKeepsItsRun() {
        mixedRuns();
        const std::array<const TLineSeries*, 3> phases{
            chart("Chart2")->series(0), chart("Chart3")->series(0), chart("Chart1")->series(0)};
        for (std::size_t p = 0; p < phases.size(); ++p) {
            std::map<std::uint64_t, std::uint64_t> perRun;
            for (std::size_t i = 0; i < phases[p]->count(); ++i)
                ++perRun[phases[p]->run(i)];
            for (const model::RunRecord& record : form->runLog().records()) {
                const auto found = perRun.find(record.number);
                QCOMPARE(found == perRun.end() ? 0u : found->second, record.points[p]);
            }
            std::uint64_t total = 0;
            for (const model::RunRecord& record : form->runLog().records())
                total += record.points[p];
            QCOMPARE(phases[p]->count(), total);
        }
    }

    // F2 opens the Runs window beside the main one, which stays usable; it lists every run,
    // sorts by a column's value, and copies the selected cells whole.
    void runsWindowListsSortsAndCopies() {
        ModalWatcher watcher;
        click();
        setFields({"300", "100", "50", "5", "10"});
        click();
        setFields({"300", "100", "7", "5", "0"});
        click();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F2);
        RunsWindow* runs = form->runs().runsWindow();
        QVERIFY(runs);
        QVERIFY(runs->isVisible());
        QVERIFY(!runs->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QTableView* table = runs->table();
        QCOMPARE(table->model()->rowCount(), 3);
        const auto cell = [table](int row, int column) {
            return table->model()->index(row, column).data().toString();
        };
        QCOMPARE(cell(0, RunTableModel::D), QStringLiteral("90"));
        QCOMPARE(cell(2, RunTableModel::Outcome),
                 QStringLiteral("Invalid floating point operation"));
        QCOMPARE(cell(0, RunTableModel::Outcome), QStringLiteral("ended"));
        QCOMPARE(cell(1, RunTableModel::TotalPoints), QStringLiteral("111"));

        // By value, not as text: 7 < 50 < 90.
        table->sortByColumn(RunTableModel::D, Qt::AscendingOrder);
        QCOMPARE((QStringList{cell(0, RunTableModel::Run), cell(1, RunTableModel::Run),
                              cell(2, RunTableModel::Run)}),
                 (QStringList{"3", "2", "1"}));

        // A run made while the window shows appears in it.
        setFields(kStartup);
        click();
        QCOMPARE(table->model()->rowCount(), 4);

        table->sortByColumn(RunTableModel::Run, Qt::AscendingOrder);
        // As a window manager activates the window clicked on.
        QApplication::setActiveWindow(runs);
        QTRY_COMPARE(QApplication::focusWidget(), table);
        table->selectionModel()->select(QItemSelection(table->model()->index(0, RunTableModel::Run),
                                                       table->model()->index(1, RunTableModel::D)),
                                        QItemSelectionModel::ClearAndSelect);
        QCOMPARE(runs->selectedText(), QStringLiteral("1\t300\t100\t90\n2\t300\t100\t50\n"));
        QApplication::clipboard()->clear();
        QTest::keySequence(table, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("1\t300\t100\t90\n2\t300\t100\t50\n"));

        // The runs with a selected cell are the log's selection while the window shows, by
        // number whatever the sort; none once it is closed.
        table->sortByColumn(RunTableModel::D, Qt::AscendingOrder);
        table->selectionModel()->select(table->model()->index(0, RunTableModel::Outcome),
                                        QItemSelectionModel::ClearAndSelect);
        QCOMPARE(form->runLog().selected(), (std::vector<RunLog::Number>{3}));
        table->selectionModel()->select(table->model()->index(1, RunTableModel::N),
                                        QItemSelectionModel::Select);
        QCOMPARE(form->runLog().selected(), (std::vector<RunLog::Number>{2, 3}));
        // Those runs stand out in all three charts.
        const auto standingOut = [this] {
            std::vector<std::vector<std::uint64_t>> runs;
            for (const char* name : {"Chart1", "Chart2", "Chart3"})
                runs.push_back(chart(name)->plottable(0).emphasis());
            return runs;
        };
        QCOMPARE(standingOut(), (std::vector<std::vector<std::uint64_t>>(3, {2, 3})));

        // Closing it leaves the main window as it was.
        runs->close();
        QVERIFY(form->runLog().selected().empty());
        QCOMPARE(standingOut(), (std::vector<std::vector<std::uint64_t>>(3)));
        QVERIFY(form->isVisible());
        QCOMPARE(form->runLog().size(), 4u);
    }

    void checkBoxShowsOrHidesARun_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<RunLog::Number>("run");
        QTest::newRow("the first run") << 0 << RunLog::Number{1};
        QTest::newRow("the second run") << 1 << RunLog::Number{2};
    }

    // Unchecking a run's box leaves its points out of every chart's drawing, and no more: the
    // points and the exported data stay; checking it again gives the picture back.
    void checkBoxShowsOrHidesARun() {
        QFETCH(int, row);
        QFETCH(RunLog::Number, run);
        click();
        // Another N too, so that the total load differs (D only splits it).
        setFields({"200", "100", "50", "5", "10"});
        click();
        ChartMenu::perform(ChartMenu::Action::Runs, chart("Chart1"));
        RunsWindow* window = form->runs().runsWindow();
        QVERIFY(window);
        QAbstractItemModel* model = window->table()->model();
        const QModelIndex box = model->index(row, RunTableModel::Run);
        QCOMPARE(box.data().toString(), QString::number(run));
        QVERIFY(box.flags() & Qt::ItemIsUserCheckable);
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->index(r, RunTableModel::Run).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Checked));

        const std::array<const char*, 3> names{"Chart1", "Chart2", "Chart3"};
        const auto points = [&] {
            std::vector<std::vector<double>> all;
            for (const char* name : names) {
                const chart::SeriesData& data = chart(name)->series(0)->data();
                all.emplace_back();
                for (std::size_t i = 0; i < data.size(); ++i) {
                    all.back().push_back(data.x(i));
                    all.back().push_back(data.y(i));
                }
            }
            return all;
        };
        const auto exported = [&] {
            QStringList all;
            for (const char* name : names) {
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                const auto shown = form->runs().shownRuns(*chart(name));
                if (!chart::writeCsv(*chart(name), buffer, shown ? &*shown : nullptr))
                    qFatal("the export failed");
                all << QString::fromUtf8(buffer.data());
            }
            return all;
        };
        const auto pictures = [&] {
            std::vector<QImage> all;
            for (const char* name : names) {
                chart(name)->replot();
                all.push_back(chart(name)->grab().toImage());
            }
            return all;
        };
        const auto hiddenInCharts = [&] {
            std::vector<std::vector<std::uint64_t>> all;
            for (const char* name : names)
                all.push_back(chart(name)->plottable(0).hidden());
            return all;
        };
        const auto pointsBefore = points();
        const QStringList exportBefore = exported();
        const auto picturesBefore = pictures();

        QVERIFY(model->setData(box, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(form->runLog().hidden(), (std::vector<RunLog::Number>{run}));
        QCOMPARE(hiddenInCharts(), (std::vector<std::vector<std::uint64_t>>(3, {run})));
        const auto picturesHidden = pictures();
        for (std::size_t c = 0; c < names.size(); ++c)
            QVERIFY2(picturesHidden[c] != picturesBefore[c], names[c]);
        QCOMPARE(points(), pointsBefore);
        QCOMPARE(exported(), exportBefore);

        QVERIFY(model->setData(box, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(form->runLog().hidden().empty());
        QCOMPARE(hiddenInCharts(), (std::vector<std::vector<std::uint64_t>>(3)));
        QVERIFY(pictures() == picturesBefore);
    }

    void runsInTheChartMenu() {
        click();
        ChartMenu::perform(ChartMenu::Action::Runs, chart("Chart3"));
        QVERIFY(form->runs().runsWindow());
        QTRY_VERIFY(form->runs().runsWindow()->isVisible());
    }

    // Where the screen has room, the Runs window opens showing every column whole, headers and
    // messages uncut, with no scroll bar across, and its frame on the screen.
    void runsWindowShowsEveryColumn_data() { runsWindowSizesData(); }
    void runsWindowShowsEveryColumn() {
        QFETCH(QLocale, locale);
        QFETCH(int, runs);
        RunsWindow* window = openRunsWindow(locale, runs);
        const QTableView* table = window->table();
        const QHeaderView* header = table->horizontalHeader();
        QVERIFY(!table->horizontalScrollBar()->isVisible());
        for (int c = 0; c < RunTableModel::kColumns; ++c) {
            const QString name = table->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(header->sectionViewportPosition(c) >= 0, qPrintable(name));
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <=
                         table->viewport()->width(),
                     qPrintable(name));
            // Nothing in the column is cut: not its header, not the widest of its cells.
            QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(name));
            for (int row = 0; row < table->model()->rowCount(); ++row)
                QVERIFY2(header->sectionSize(c) >=
                             table->sizeHintForIndex(table->model()->index(row, c)).width(),
                         qPrintable(name));
        }
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
    }

    // On any screen, small or scaled up, the Runs window opens inside its available area, its
    // Close button in view, and the table scrolls to its last column and its last row.
    void runsWindowFitsTheScreen_data() { runsWindowSizesData(); }
    void runsWindowFitsTheScreen() {
        QFETCH(QLocale, locale);
        QFETCH(int, runs);
        RunsWindow* window = openRunsWindow(locale, runs);
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        const auto* close = window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
        QVERIFY(window->rect().contains(QRect(close->mapTo(window, QPoint()), close->size())));
        QTableView* table = window->table();
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        const QHeaderView* header = table->horizontalHeader();
        const int last = RunTableModel::TotalPoints;
        QVERIFY(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                table->viewport()->width());
        const QRect lastRow = table->visualRect(table->model()->index(runs - 1, last));
        QVERIFY(table->viewport()->rect().contains(lastRow));
    }

    void clearingAsksFirst_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("answer");
        QTest::newRow("chart, Cancel") << false << int(QMessageBox::Cancel);
        QTest::newRow("chart, Discard") << false << int(QMessageBox::Discard);
        QTest::newRow("all, Cancel") << true << int(QMessageBox::Cancel);
        QTest::newRow("all, Discard") << true << int(QMessageBox::Discard);
    }

    // A clear of points asks once, Cancel the default; Discard clears, and clearing all charts
    // numbers the runs from 1 again.
    void clearingAsksFirst() {
        QFETCH(bool, all);
        QFETCH(int, answer);
        click();
        click();
        ModalWatcher watcher;
        watcher.answer = static_cast<QMessageBox::StandardButton>(answer);
        bool cancelIsDefault = false;
        watcher.onBox = [&](QMessageBox* box) {
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel) &&
                              box->escapeButton() == box->button(QMessageBox::Cancel) &&
                              box->button(QMessageBox::Discard) != nullptr;
        };
        const auto before = everyPoint(*form);
        ChartMenu::perform(all ? ChartMenu::Action::ClearAll : ChartMenu::Action::ClearChart,
                           chart("Chart3"));
        QCOMPARE(watcher.boxes().size(), 1u);
        QVERIFY(cancelIsDefault);
        QCOMPARE(watcher.boxes().front().title,
                 all ? QStringLiteral("Clear all charts") : QStringLiteral("Clear chart"));
        if (answer == QMessageBox::Cancel) {
            QVERIFY(everyPoint(*form) == before);
            QCOMPARE(form->runLog().nextNumber(), 3u);
            return;
        }
        QCOMPARE(chart("Chart3")->series(0)->count(), 0u);
        QCOMPARE(chart("Chart1")->series(0)->count(), all ? 0u : 160u);
        click();
        QCOMPARE(form->runLog().records().back().number, all ? 1u : 3u);
        // An empty chart is cleared without a question.
        if (all) {
            ChartMenu::perform(ChartMenu::Action::ClearAll, chart("Chart3"));
            ChartMenu::perform(ChartMenu::Action::ClearChart, chart("Chart3"));
            QCOMPARE(watcher.boxes().size(), 2u);
            ChartMenu::perform(ChartMenu::Action::ClearChart, chart("Chart3"));
            QCOMPARE(watcher.boxes().size(), 2u);
        }
    }

    // Texts as they stand, quoted where CSV needs it; outcomes and points per phase.
    void exportRunsWritesTheRunTable() {
        ModalWatcher watcher;
        click();
        makeRun({"300", "1,5", "say \"x\"", "line\nbreak", "10"});
        chosen = dir.filePath("runs.csv");
        ChartMenu::perform(ChartMenu::Action::ExportRuns, chart("Chart1"));
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("run,N,C,D,ph,t,outcome,soluble_points,suspended_points,total_points\n"
                            "1,300,100,90,5,10,ended,89,49,80\n"
                            "2,300,\"1,5\",\"say \"\"x\"\"\",\"line\nbreak\",10,error,0,0,0\n"));
    }

    // Saved after a mixed set of runs and opened in a fresh window: every point bit for bit and
    // in the same order, every record the same, and no box.
    void sessionRoundTrip() {
        mixedRuns();
        const QString file = dir.filePath("round.ctm");
        QVERIFY(form->runs().saveSessionTo(file));
        const auto points = everyPoint(*form);
        const auto records = form->runLog().records();

        auto fresh = shownForm();
        ModalWatcher watcher;
        QString informative;
        watcher.onBox = [&](QMessageBox* box) { informative = box->informativeText(); };
        QVERIFY(fresh->runs().openSessionFile(file));
        QVERIFY(everyPoint(*fresh) == points);
        QCOMPARE(fresh->runLog().size(), records.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            model::RunRecord made = fresh->runLog().records()[k];
            made.field = records[k].field; // not kept in the file
            QVERIFY2(made == records[k], qPrintable(QStringLiteral("run %1").arg(k + 1)));
        }
        // The errors of runs 3 and 4 show again, in one box.
        QCOMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(watcher.boxes().front().text,
                 QStringLiteral("The session “round.ctm” is open; 2 of its runs failed, as when "
                                "they were made."));
        QCOMPARE(informative,
                 QStringLiteral("run 3: N 300, C 100, D 90, ph 5, t 0 — Invalid floating point "
                                "operation\nrun 4: N 300, C 1 00, D 90, ph 5, t 10 — '1 00' is "
                                "not a valid integer value"));

        // Opened over runs, after Discard, the session takes their place.
        watcher.answer = QMessageBox::Discard;
        QVERIFY(fresh->runs().openSessionFile(file));
        QVERIFY(everyPoint(*fresh) == points);
        QCOMPARE(fresh->runLog().nextNumber(), 6u);
    }

    // From the command line: opened once the window shows.
    void sessionNamedAtStartUp() {
        click();
        const QString file = dir.filePath("startup.ctm");
        QVERIFY(form->runs().saveSessionTo(file));
        auto fresh = std::make_unique<TForm1>();
        fresh->openSessionWhenShown(file);
        fresh->show();
        QTRY_COMPARE(fresh->runLog().size(), 1u);
        QVERIFY(everyPoint(*fresh) == everyPoint(*form));
    }

    // A run that comes out otherwise than the file says is named in a warning; the runs stay.
    void aDifferentOutcomeIsReported() {
        model::Session session{"0.0.1", "x87 extended", {}};
        model::RunRecord record;
        record.number = 4;
        record.texts = texts(kStartup);
        record.points = {89, 49, 81};
        session.runs.push_back(record);
        const QString file = dir.filePath("differs.ctm");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(model::writeSession(session)));
        out.close();
        ModalWatcher watcher;
        QString informative;
        watcher.onBox = [&](QMessageBox* box) { informative = box->informativeText(); };
        QVERIFY(form->runs().openSessionFile(file));
        QCOMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(watcher.boxes().front().icon, QMessageBox::Warning);
        QVERIFY(watcher.boxes().front().text.contains(QStringLiteral("differs.ctm")));
        QCOMPARE(informative, QStringLiteral("run 4: in the file ended (89, 49 and 81 points); "
                                             "made again, ended (89, 49 and 80 points)."));
        QCOMPARE(form->runLog().records().front().number, 4u);
        QCOMPARE(chart("Chart1")->series(0)->count(), 80u);
    }

    void hostileSessionsAreRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray good = "{\"format\":\"contamination-session\",\"version\":1,"
                                "\"program\":\"0.1.0\",\"arithmetic\":\"x87 extended\",\"runs\":[\n"
                                "{\"run\":1,\"N\":\"300\",\"C\":\"100\",\"D\":\"90\",\"ph\":\"5\","
                                "\"t\":\"10\",\"outcome\":\"ended\",\"points\":{\"soluble\":89,"
                                "\"suspended\":49,\"total\":80}}\n]}\n";
        QTest::newRow("empty") << QByteArray() << "the file is empty";
        QTest::newRow("truncated")
            << good.left(good.size() / 2) << "the file ends in the middle: it is truncated";
        QTest::newRow("not the format") << QByteArray("N,C,D,ph,t\n300,100,90,5,10\n")
                                        << "it is not a session file: it is not JSON (at byte 1)";
        QTest::newRow("another format")
            << QByteArray(good).replace("contamination-session", "other")
            << "it is not a session file: its \"format\" is not \"contamination-session\"";
        QTest::newRow("newer version")
            << QByteArray(good).replace("\"version\":1", "\"version\":2")
            << "it was written by a newer version of the program (session format 2; this "
               "version reads format 1)";
        QTest::newRow("over the size limit") << QByteArray() << "it is larger than 64 MiB";
        QTest::newRow("deeply nested")
            << QByteArray(good).replace("\"runs\":[", "\"runs\":[" + QByteArray(100, '[')) +
                   QByteArray(100, ']')
            << "it nests deeper than 16 levels";
        QByteArray many = good.left(good.indexOf('\n') + 1);
        for (int k = 1; k <= 10000; ++k)
            many += "{\"run\":" + QByteArray::number(k) +
                    ",\"N\":\"1\",\"C\":\"1\",\"D\":\"1\",\"ph\":\"1\",\"t\":\"1\",\"outcome\":"
                    "\"ended\",\"points\":{\"soluble\":0,\"suspended\":0,\"total\":0}}" +
                    (k < 10000 ? ",\n" : "\n");
        many += "]}\n";
        QTest::newRow("10,000 runs")
            << many << "it holds 10000 runs, and a session holds at most 1000";
    }

    // Each refused with a box naming the file and what is wrong; the charts and runs unchanged.
    void hostileSessionsAreRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        click();
        const QString file =
            dir.filePath(QStringLiteral("bad <i>%1.ctm").arg(QTest::currentDataTag()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        if (reason.startsWith(QStringLiteral("it is larger")))
            QVERIFY(out.resize((64 << 20) + 1));
        out.close();
        const auto before = everyPoint(*form);
        const auto records = form->runLog().records();
        ModalWatcher watcher;
        QVERIFY(!form->runs().openSessionFile(file));
        QCOMPARE(watcher.boxes().size(), 1u);
        const ModalWatcher::Box& box = watcher.boxes().front();
        QCOMPARE(box.title, QStringLiteral("Cannot open session"));
        QCOMPARE(box.format, Qt::PlainText);
        QVERIFY2(box.text.startsWith(
                     QStringLiteral("The session “%1” could not be opened: %2").arg(file, reason)),
                 qPrintable(box.text));
        QVERIFY(everyPoint(*form) == before);
        QVERIFY(form->runLog().records() == records);
    }

    // Texts a field can hold (a NUL, markup, a megabyte) open as runs that fail as a click on
    // them fails, shown as plain text.
    void oddTextsOpenAsTheirRunsFail() {
        ModalWatcher watcher;
        makeRun({QStringLiteral("3") + QChar(0) + QStringLiteral("00"), "<b>100</b>", "90", "5",
                 QString(1 << 20, QLatin1Char('9'))});
        const QString file = dir.filePath("odd.ctm");
        QVERIFY(form->runs().saveSessionTo(file));
        auto fresh = shownForm();
        QVERIFY(fresh->runs().openSessionFile(file));
        QCOMPARE(fresh->runLog().records(), form->runLog().records());
        QCOMPARE(fresh->runLog().records().front().outcome, model::RunOutcome::Error);
        QCOMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(watcher.boxes().front().format, Qt::PlainText);
        fresh->runs().showRuns();
        const QAbstractItemModel* table = fresh->runs().runsWindow()->table()->model();
        QCOMPARE(table->index(0, RunTableModel::N).data().toString(), QStringLiteral("3␀00"));
        QCOMPARE(table->index(0, RunTableModel::C).data().toString(), QStringLiteral("<b>100</b>"));
        QCOMPARE(table->index(0, RunTableModel::T).data().toString().size(), 101);
    }

    void picturesCarryTheRunsInTheirMetadata_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("png") << "png";
        QTest::newRow("svg") << "svg";
        QTest::newRow("pdf") << "pdf";
    }

    // The caption as the title, the inputs of the runs the chart shows as the description.
    void picturesCarryTheRunsInTheirMetadata() {
        QFETCH(QString, suffix);
        click();
        setFields({"300", "100", "50", "5", "10"});
        click();
        chosen = dir.filePath(QStringLiteral("picture.") + suffix);
        ChartMenu::perform(ChartMenu::Action::SaveImage, chart("Chart1"));
        const QString title = QStringLiteral("Общее");
        const QString description = QStringLiteral("run 1: N 300, C 100, D 90, ph 5, t 10\n"
                                                   "run 2: N 300, C 100, D 50, ph 5, t 10");
        if (suffix == QLatin1String("png")) {
            // ImageMagick 6 reads tEXt and zTXt chunks, not iTXt, which a text beyond Latin-1
            // needs: it shows the description of these Latin-1 inputs.
            const QString out = run(QStringLiteral("identify"), {"-verbose", chosen});
            QVERIFY2(out.contains(QStringLiteral("Description: run 1: N 300, C 100, D 90")),
                     qPrintable(out));
            QImage image(chosen);
            QCOMPARE(image.text(QStringLiteral("Title")), title);
            // Qt writes a PNG's texts on one line.
            QCOMPARE(image.text(QStringLiteral("Description")),
                     QString(description).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        } else if (suffix == QLatin1String("svg")) {
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QDomDocument svg;
            QVERIFY(svg.setContent(&file));
            QCOMPARE(svg.documentElement().firstChildElement(QStringLiteral("title")).text(),
                     title);
            QCOMPARE(svg.documentElement().firstChildElement(QStringLiteral("desc")).text(),
                     description);
        } else {
            const QString out = run(QStringLiteral("pdfinfo"), {chosen});
            QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Title: +") + title)),
                     qPrintable(out));
            QVERIFY2(out.contains(QRegularExpression(
                         QStringLiteral("Subject: +run 1: N 300, C 100, D 90, ph 5, t 10"))),
                     qPrintable(out));
        }
    }
};

QTEST_MAIN(TestRuns)
#include "TestRuns.moc"
