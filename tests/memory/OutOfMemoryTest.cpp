// The window when memory runs out: a paste of 4 MB under a small address-space limit (ulimit -v),
// and a failing allocator during a paste, a run and a save. Each time the program goes on, shows
// what could not be done in plain words, and keeps every point and every field as they were; a
// run keeps the points it added, as at its point budget. The window then works as before.

#include "BackgroundExport.h"
#include "ChartMenu.h"
#include "FailingAllocations.h"
#include "ModalWatcher.h"
#include "ResidentSize.h"
#include "SeriesData.h"
#include "Session.h"
#include "SessionWriter.h"
#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

// A limit on the process's address space for the life of the object: `headroom` above what it
// maps now.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit small = saved_;
        small.rlim_cur = static_cast<rlim_t>(statusKiB("VmSize")) * 1024 + headroom;
        setrlimit(RLIMIT_AS, &small);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

QString accessibleDescription(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

} // namespace

class TestOutOfMemory : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;
    // For the whole of each test: a failure met by an event of the window (a repaint while the
    // allocator refuses) shows its box once the event loop is back, maybe after the test's end.
    std::unique_ptr<ModalWatcher> watcher;

    TChart* chart(const char* name) const {
        return form->findChild<TChart*>(QString::fromLatin1(name));
    }
    QLineEdit* field(const char* name) const {
        return form->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    void click() {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }
    // What a screen reader hears of the three charts: their points, first and last.
    QStringList chartsAsHeard() const {
        QStringList heard;
        for (const char* name : {"Chart1", "Chart2", "Chart3"})
            heard << accessibleDescription(chart(name));
        return heard;
    }
    void pasteInto(QLineEdit* edit, const QString& text) {
        QApplication::clipboard()->setText(text);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // Waits for the box that says memory ran out, which comes once the event loop is back.
    QString boxText(std::size_t from) const {
        if (!QTest::qWaitFor([&] { return !boxesSince(from).empty(); }, 5000))
            return QStringLiteral("(no box)");
        return boxesSince(from).back();
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(dir.isValid());
    }

    void init() {
        watcher = std::make_unique<ModalWatcher>();
        form = std::make_unique<TForm1>();
        form->setProgressDelay(60000);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        click(); // points that must survive
        QCOMPARE(chart("Chart3")->series(0)->count(), 49u);
    }
    void cleanup() {
        QTest::qWait(50); // boxes still on their way
        watcher.reset();
        form.reset();
    }
    // The boxes since `from` that say something else than that an event of the window could not
    // be handled for memory.
    QStringList boxesSince(std::size_t from) const {
        const QString eventFailed = QStringLiteral("Not enough memory to finish that; the fields "
                                                   "and the charts keep what they held.");
        QStringList texts;
        for (std::size_t i = from; i < watcher->boxes().size(); ++i)
            if (watcher->boxes()[i].text != eventFailed)
                texts << watcher->boxes()[i].text;
        return texts;
    }

    void aPasteOf4MBUnderASmallAddressSpaceLimit() {
        const QStringList heard = chartsAsHeard();
        const QString before = field("Edit2")->text();
        const QString fourMegabytes(4 << 20, QLatin1Char('7'));
        const std::size_t boxesBefore = watcher->boxes().size();
        {
            const AddressSpaceLimit limit(200 << 20);
            pasteInto(field("Edit2"), fourMegabytes);
            QCOMPARE(boxText(boxesBefore), QStringLiteral("Not enough memory to paste 4,194,304 "
                                                          "characters into “C”; the field is "
                                                          "unchanged."));
            QCOMPARE(field("Edit2")->text(), before);
            // A megabyte fits in the same room.
            const QString megabyte(1 << 20, QLatin1Char('1'));
            pasteInto(field("Edit2"), megabyte);
            QCOMPARE(field("Edit2")->text(), megabyte);
        }
        QCOMPARE(boxesSince(boxesBefore).size(), 1);
        QCOMPARE(chartsAsHeard(), heard);
        field("Edit2")->setText(before);
        click();
        QCOMPARE(chart("Chart3")->series(0)->count(), 98u);
    }

    void aPasteTheAllocatorRefuses() {
        const QStringList heard = chartsAsHeard();
        const QString before = field("Edit4")->text();
        const QString megabyte(1 << 20, QLatin1Char('5'));
        QApplication::clipboard()->setText(megabyte);
        const std::size_t boxesBefore = watcher->boxes().size();
        {
            const FailingAllocations failing(1 << 20);
            const long refusedBefore = FailingAllocations::refused();
            pasteInto(field("Edit4"), megabyte);
            QCOMPARE(boxText(boxesBefore), QStringLiteral("Not enough memory to paste 1,048,576 "
                                                          "characters into “ph”; the field is "
                                                          "unchanged."));
            QVERIFY(FailingAllocations::refused() > refusedBefore);
        }
        QCOMPARE(field("Edit4")->text(), before);
        QCOMPARE(chartsAsHeard(), heard);
        click();
        QCOMPARE(chart("Chart3")->series(0)->count(), 98u);
    }

    // A run that would add millions of points meets a refused allocation part way: it stops as
    // at a chart's point budget, and keeps the points it added.
    void aRunTheAllocatorRefuses() {
        field("Edit3")->setText(QStringLiteral("9000000")); // D: phase 1 adds up to D - 1 points
        field("Edit5")->setText(QStringLiteral("0"));       // with t = 0 the load never falls
        const std::size_t boxesBefore = watcher->boxes().size();
        const TLineSeries* soluble = chart("Chart2")->series(0);
        const std::size_t kept = soluble->count();
        {
            const FailingAllocations failing(16 << 20);
            click();
        }
        QCOMPARE(boxesSince(boxesBefore).size(), 1);
        QCOMPARE(boxesSince(boxesBefore).front(),
                 QStringLiteral("Not enough memory to go on with the run; it stopped there and "
                                "the charts keep the points it added. Clearing a chart (right "
                                "click, Clear chart) gives memory back."));
        const std::size_t added = soluble->count() - kept;
        QVERIFY2(added > 100000 && added < 9000000, qPrintable(QString::number(added)));
        // The run's points are there in order, and the chart says so.
        QCOMPARE(soluble->xValue(soluble->count() - 1), double(added));
        QVERIFY2(accessibleDescription(chart("Chart2"))
                     .startsWith(QStringLiteral("Series4: %L1 points").arg(soluble->count())),
                 qPrintable(accessibleDescription(chart("Chart2"))));
        QCOMPARE(chart("Chart3")->series(0)->count(), 49u); // the later phases did not run

        // The window goes on: the same chart takes a short run, and its points export whole.
        field("Edit3")->setText(QStringLiteral("90"));
        field("Edit5")->setText(QStringLiteral("10"));
        click();
        QCOMPARE(soluble->count(), kept + added + 89);
        QCOMPARE(chart("Chart3")->series(0)->count(), 98u);
        const QString file = dir.filePath(QStringLiteral("after-the-run.csv"));
        ChartMenu::setFileChooser([file](QWidget*, const QString&, const QString&,
                                         const QStringList&, QString*) { return file; });
        ChartMenu::perform(ChartMenu::Action::ExportData, chart("Chart2"));
        ChartMenu::setFileChooser({});
        QTRY_VERIFY(!chart::BackgroundExport::busy(form.get()));
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        qsizetype lines = 0;
        while (!csv.readLine().isEmpty())
            ++lines;
        QCOMPARE(lines, qsizetype(soluble->count() + 1));
    }

    // The same where the run's growth is refused at each of its first large allocations in
    // turn: a chart's columns, or the summary it draws from, the list or the run merged into it.
    // Each ends the run with its points kept, and the chart draws and exports them.
    void aRunRefusedAtEachGrowth_data() {
        QTest::addColumn<int>("spared");
        for (int spared = 0; spared <= 40; ++spared)
            QTest::addRow("after %d", spared) << spared;
    }
    void aRunRefusedAtEachGrowth() {
        QFETCH(int, spared);
        field("Edit3")->setText(QStringLiteral("3000000"));
        field("Edit5")->setText(QStringLiteral("0"));
        const TLineSeries* soluble = chart("Chart2")->series(0);
        const std::size_t kept = soluble->count();
        const std::size_t boxesBefore = watcher->boxes().size();
        // Twice: the second run's points wait beside the list until they are merged into it.
        for (int run = 0; run < 2; ++run) {
            {
                const FailingAllocations failing(256 << 10, spared);
                click();
            }
            chart("Chart2")->replot(QCustomPlot::rpImmediateRefresh);
            QVERIFY(!chart("Chart2")->toPixmap().isNull());
        }
        QVERIFY(!boxesSince(boxesBefore).empty());
        QVERIFY(soluble->count() > kept);
        QVERIFY(accessibleDescription(chart("Chart2"))
                    .startsWith(QStringLiteral("Series4: %L1 points").arg(soluble->count())));
        // In step order, each step as often as the runs reached it.
        for (std::size_t i = 1; i < soluble->count(); ++i)
            QVERIFY(soluble->xValue(i - 1) <= soluble->xValue(i));
    }

    // A chart's points keep the summary they are drawn from in step with them when their growth
    // is refused, whichever of its allocations that is: the first run's list, the run that waits
    // beside it, the merge of the two (from the back, or from the front for short runs among the
    // first points), the summary's levels.
    void seriesKeepTheirSummaryWhenMemoryRunsOut_data() {
        QTest::addColumn<int>("spared");
        QTest::addColumn<bool>("atTheFront");
        for (const bool front : {false, true}) {
            for (int spared = 0; spared <= 60; ++spared)
                QTest::addRow("%s after %d", front ? "front" : "back", spared) << spared << front;
            QTest::addRow("%s none refused", front ? "front" : "back") << 1000000 << front;
        }
    }
    void seriesKeepTheirSummaryWhenMemoryRunsOut() {
        QFETCH(int, spared);
        QFETCH(bool, atTheFront);
        chart::SeriesData data(10'000'000);
        std::vector<model::RunPoint> block(4096);
        {
            const FailingAllocations failing(64 << 10, spared);
            try {
                for (int run = 0; run < 2; ++run)
                    for (int first = 1; first < 600'000; first += 4096) {
                        // The second run's blocks start again at the front, as runs of 4096
                        // steps each would.
                        const double x0 = run == 1 && atTheFront ? 0.5 : first;
                        for (int k = 0; k < 4096; ++k)
                            block[k] = {x0 + k, std::sin(first + k + run * 0.5)};
                        data.add(block, clRed);
                        data.settle(); // as a frame does before it draws
                    }
            } catch (const std::bad_alloc&) {
            }
        }
        data.settle();
        const chart::SeriesPoints points = data.list();
        const std::size_t n = points.size();
        QVERIFY(n > 0);
        QCOMPARE(n, data.size());
        QCOMPARE(points.summary->size(), n);
        const double* y = points.y.data();
        for (const auto& [from, limit] : {std::pair<std::size_t, std::size_t>{0, n},
                                          {n / 3, n},
                                          {n / 7, n / 2 + 1},
                                          {n - n / 5, n}}) {
            const chart::Stretch got =
                points.summary->stretch(points.y, points.colour, from, limit, {});
            QCOMPARE(got.end, limit);
            const auto begin = y + from;
            QCOMPARE(got.lowest, std::size_t(std::min_element(begin, y + limit) - y));
            QCOMPARE(got.highest, std::size_t(std::max_element(begin, y + limit) - y));
        }
    }

    // A run that fills the address space the limit leaves: it stops there, and the window goes
    // on under the same limit: its charts draw (a second run of the same chart waits beside the
    // first and is merged for drawing), the next run stops or does not start, and once the chart
    // is cleared runs go on.
    void runsUnderAnAddressSpaceLimitThatStays() {
        field("Edit3")->setText(QStringLiteral("9999999"));
        field("Edit5")->setText(QStringLiteral("0"));
        const TLineSeries* soluble = chart("Chart2")->series(0);
        const std::size_t boxesBefore = watcher->boxes().size();
        const AddressSpaceLimit limit(rlim_t(200) << 20);
        click();
        QCOMPARE(boxesSince(boxesBefore),
                 QStringList{QStringLiteral("Not enough memory to go on with the run; it stopped "
                                            "there and the charts keep the points it added. "
                                            "Clearing a chart (right click, Clear chart) gives "
                                            "memory back.")});
        const std::size_t kept = soluble->count();
        QVERIFY2(kept > 1000000 && kept < 9999999, qPrintable(QString::number(kept)));
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            chart(name)->replot(QCustomPlot::rpImmediateRefresh);
            QVERIFY(!chart(name)->grab().isNull());
        }
        QTest::qWait(100);
        // Nothing else failed: every event of the window was handled.
        QCOMPARE(watcher->boxes().size(), boxesBefore + 1);

        click();
        const QStringList second = boxesSince(boxesBefore + 1);
        QCOMPARE(second.size(), 1);
        QVERIFY2(second.front().startsWith(QStringLiteral("Not enough memory to ")),
                 qPrintable(second.front()));
        QVERIFY(soluble->count() >= kept);

        // The clear asks first; Discard.
        watcher->answer = QMessageBox::Discard;
        ChartMenu::perform(ChartMenu::Action::ClearChart, chart("Chart2"));
        field("Edit3")->setText(QStringLiteral("90"));
        field("Edit5")->setText(QStringLiteral("10"));
        click();
        QCOMPARE(soluble->count(), 89u);
        QCOMPARE(watcher->boxes().size(), boxesBefore + 3);
    }

    // A session whose runs add 2,500,000 points each, opened under an address-space limit that
    // the window works under but that cannot hold them all: the runs go in as far as memory lets
    // them, the run that meets the limit stops there with its points and its record, as a click's
    // would, and the later ones are not made. One box says so in plain words, then the opening's
    // box names the runs; the window draws what it holds, and once its charts are cleared it
    // makes runs again under the same limit.
    void aSessionTooLargeForAnAddressSpaceLimit() {
        model::Session session{"0.1.0", "x87 extended", {}};
        for (std::uint64_t number = 1; number <= 4; ++number) {
            model::RunRecord record;
            record.number = number;
            // D - 1 soluble points; with t = 0 the total phase fails at its first step.
            record.texts = {"300", "100", "2500001", "5", "0"};
            record.outcome = model::RunOutcome::Error;
            record.message = "Invalid floating point operation";
            record.points = {2500000, 49, 0};
            session.runs.push_back(record);
        }
        const QString file = dir.filePath(QStringLiteral("large.ctm"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(model::writeSession(session)));
        }
        const QByteArray written = [&] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        QString informative;
        watcher->onBox = [&](QMessageBox* box) {
            if (box->objectName() == QStringLiteral("SessionOpenedBox"))
                informative = box->informativeText();
        };
        // The limit leaves room above a window with empty charts: what init()'s run holds
        // (the room its series reserve ahead included) is not counted in.
        watcher->answer = QMessageBox::Discard;
        ChartMenu::perform(ChartMenu::Action::ClearAll, chart("Chart2"));
        const std::size_t boxesBefore = watcher->boxes().size();
        const TLineSeries* soluble = chart("Chart2")->series(0);
        QCOMPARE(soluble->count(), 0u);
        const AddressSpaceLimit limit(rlim_t(500) << 20);
        QVERIFY(form->runs().openSessionFile(file));

        const QStringList boxes = boxesSince(boxesBefore);
        QCOMPARE(boxes.size(), 2); // the memory, the opening
        QCOMPARE(boxes[0], QStringLiteral("Not enough memory to make every run of the session "
                                          "again; the run that met the limit stopped there, "
                                          "keeping the points it added, and the runs after it "
                                          "were not made. Clearing a chart (right click, Clear "
                                          "chart) gives memory back."));
        QCOMPARE(boxes[1], QStringLiteral("The session “large.ctm” is open, but not every run "
                                          "came out as the file says."));
        const std::vector<model::RunRecord>& made = form->runLog().records();
        QVERIFY2(!made.empty() && made.size() < 4, qPrintable(QString::number(made.size())));
        const model::RunRecord& stopped = made.back();
        QCOMPARE(stopped.outcome, model::RunOutcome::Error);
        QCOMPARE(stopped.message, std::string("not enough memory"));
        QVERIFY(stopped.points[0] < 2500000);
        std::size_t points = 0;
        for (std::size_t k = 0; k + 1 < made.size(); ++k) {
            QCOMPARE(made[k].number, k + 1);
            QCOMPARE(made[k].points, session.runs[k].points);
            points += made[k].points[0];
        }
        // Every point of the runs made is there, in order.
        QCOMPARE(soluble->count(), points + stopped.points[0]);
        for (std::size_t i = 1; i < soluble->count(); i += 9973)
            QVERIFY(soluble->xValue(i - 1) <= soluble->xValue(i));
        const QString unmade = made.size() + 1 == 4
                                   ? QStringLiteral("run 4 was not made: there was not enough "
                                                    "memory.")
                                   : QStringLiteral("runs %1 to 4 were not made: there was not "
                                                    "enough memory.")
                                         .arg(made.size() + 1);
        QVERIFY2(informative.contains(unmade), qPrintable(informative));
        QVERIFY2(informative.startsWith(QStringLiteral("run %1: in the file error “Invalid "
                                                       "floating point operation” (2,500,000, "
                                                       "49 and 0 points); made again, error "
                                                       "“not enough memory”")
                                            .arg(stopped.number)),
                 qPrintable(informative));
        // The file is as it was.
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), written);

        // The window draws what it holds, and goes on once the charts are cleared.
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            chart(name)->replot(QCustomPlot::rpImmediateRefresh);
            QVERIFY(!chart(name)->grab().isNull());
        }
        ChartMenu::perform(ChartMenu::Action::ClearAll, chart("Chart2"));
        QCOMPARE(soluble->count(), 0u);
        click();
        QCOMPARE(soluble->count(), 89u);
        QCOMPARE(chart("Chart3")->series(0)->count(), 49u);
    }

    void aSaveTheAllocatorRefuses() {
        const QString file = dir.filePath(QStringLiteral("kept.csv"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the earlier file\n");
        }
        ChartMenu::setFileChooser([file](QWidget*, const QString&, const QString&,
                                         const QStringList&, QString*) { return file; });
        const QStringList heard = chartsAsHeard();
        const std::size_t boxesBefore = watcher->boxes().size();
        {
            const FailingAllocations failing(32 << 10);
            ChartMenu::perform(ChartMenu::Action::ExportData, chart("Chart2"));
        }
        ChartMenu::setFileChooser({});
        QCOMPARE(boxesSince(boxesBefore).size(), 1);
        QCOMPARE(boxesSince(boxesBefore).front(),
                 QStringLiteral("The file “%1” could not be written: there was not enough memory "
                                "to produce it.")
                     .arg(file));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the earlier file\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("kept")),
                 QStringList{"kept.csv"});
        QCOMPARE(chartsAsHeard(), heard);
    }
};

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestOutOfMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "OutOfMemoryTest.moc"
