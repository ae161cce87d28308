// The chart actions in the whole window: the exported points against the batch tool's output,
// clearing between runs, a full series cleared, and the window-wide keys acting on the chart
// under the mouse or on one chosen from a menu.

#include "BackgroundExport.h"
#include "ChartMenu.h"
#include "ModalWatcher.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#ifndef CONTAMINATION_RUN
#error "CONTAMINATION_RUN must name the batch tool"
#endif

namespace {

// One line of the batch tool's output without its phase. The step is parsed so that rows can be
// sorted by value, while the text stays untouched so that the export can be compared byte for
// byte.
struct Row {
    double step;
    QByteArray text; // "step,load" exactly as written
};

// The batch tool's rows of one phase for the given field texts.
std::vector<Row> batchRows(const QStringList& texts, const QByteArray& phase) {
    // The texts go to the tool as its arguments, in the order of the window's fields, so both
    // programs compute from the same input.
    QProcess tool;
    tool.start(QStringLiteral(CONTAMINATION_RUN), texts);
    // The wait also returns false if the tool could not be started. QVERIFY cannot be used here
    // because it returns without a value, so a failure ends the whole test program.
    if (!tool.waitForFinished(60000))
        qFatal("the batch tool did not finish");
    std::vector<Row> rows;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        // The comma belongs to the match: without it, a phase whose name merely begins with this
        // one would be taken too.
        if (!line.startsWith(phase + ','))
            continue;
        // For the phase "total", the line "total,2,0.5" loses its first 5 + 1 characters and
        // leaves "2,0.5"; the part before the comma gives step 2.
        const QByteArray rest = line.mid(phase.size() + 1);
        rows.push_back({rest.left(rest.indexOf(',')).toDouble(), rest});
    }
    return rows;
}

// Null both when no popup is open and when the open one is not a menu, so callers check the result
// before using it.
QMenu* openPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around every test function and every row
// of its _data function. The form is therefore new for each row, while the directory and the two
// choosers last for the whole run.
class TestChartActions : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Shared by all tests and removed with this object, so each test writes under a file name of
    // its own.
    QTemporaryDir dir;
    // The path that the replaced file chooser returns. It is read when the chooser is called, so a
    // test must set it before the save or export, and it is not reset between tests.
    QString chosen;
    // The path last offered to the file chooser, kept so that a test can check the suggested file
    // name.
    QString proposed;
    int printDialogs = 0;

    // Looks a widget up by type and object name. A missing one ends the program with its name, so
    // callers can use the result without a null check.
    template <class T> T* find(const char* name) const {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s in the form", name);
        return w;
    }
    TChart* chart(const char* name) const { return find<TChart>(name); }
    // The texts go to Edit1 to Edit5 in order; the list must hold at least five.
    void setFields(const QStringList& texts) {
        const char* names[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
        for (int i = 0; i < 5; ++i)
            find<QLineEdit>(names[i])->setText(texts[i]);
    }
    void click() { QTest::mouseClick(find<QPushButton>("Button1"), Qt::LeftButton); }
    // The event tells the widget about the move, and the cursor is set to the same point, so code
    // that handles events and code that asks for the cursor position agree on what is under the
    // mouse.
    void hover(QWidget* widget) {
        QTest::mouseMove(widget, widget->rect().center());
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
    }
    // Sends the first key combination of the sequence to the widget with the focus, as a keyboard
    // would, or to the form if nothing has it. The receiver is thus independent of where the mouse
    // is.
    void key(QKeySequence sequence) {
        const QKeyCombination combination = sequence[0];
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), combination.key(),
                        combination.keyboardModifiers());
    }

private slots:
    void initTestCase() {
        // Numbers are read and written the same way whatever the locale of the machine.
        QLocale::setDefault(QLocale::c());
        QVERIFY(dir.isValid());
        // Real dialogs would wait for a user. These replacements return at once and hold a pointer
        // to this object, so they may be called only while it lives.
        ChartMenu::setFileChooser(
            [this](QWidget*, const QString&, const QString& offered, const QStringList&, QString*) {
                proposed = offered;
                return chosen;
            });
        ChartMenu::setPrintChooser([this](QPrinter&, QWidget*) {
            ++printDialogs;
            return false;
        });
    }

    void init() {
        form = std::make_unique<TForm1>();
        form->setProgressDelay(60000);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        // Without an active window the application has no focus widget, and key() would fall back
        // to the form.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        proposed.clear();
        printDialogs = 0;
    }

    void cleanup() {
        // A failed check leaves its test function before the menu is closed, so a popup may still
        // be open here. Closing one can uncover another, hence the loop, and it runs before the
        // form goes.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        form.reset();
    }

    void exportIsTheBatchToolsOutputInterleavedWithItsRuns_data() {
        // The chart's object name, and the name under which the batch tool and the export write
        // that chart's phase.
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("phase");
        QTest::newRow("Chart1") << "Chart1"
                                << "total";
        QTest::newRow("Chart2") << "Chart2"
                                << "soluble";
        QTest::newRow("Chart3") << "Chart3"
                                << "suspended";
    }

    // Three runs, the second failing at t = 0 after its soluble and suspended points, then the
    // suspended chart cleared and a fourth run: each chart's rows are the batch tool's rows of
    // the runs it still shows, interleaved by step, each naming its run.
    void exportIsTheBatchToolsOutputInterleavedWithItsRuns() {
        QFETCH(QString, chart);
        QFETCH(QString, phase);
        ModalWatcher watcher;
        // Discard is the answer that lets a clear go through. The watcher also meets the error box
        // of the second run, which would otherwise block the click.
        watcher.answer = QMessageBox::Discard;
        const std::vector<QStringList> runs{{"300", "100", "90", "5", "10"},
                                            {"300", "100", "90", "5", "0"},
                                            {"1234", "77", "31", "3", "7"},
                                            {"500", "20", "60", "4", "12"}};
        for (std::size_t k = 0; k < runs.size(); ++k) {
            // Cleared between the third and the fourth run, so Chart3 ends with the last run alone
            // while the other two charts keep all four.
            if (k == 3)
                ChartMenu::perform(ChartMenu::Action::ClearChart, this->chart("Chart3"));
            setFields(runs[k]);
            click();
        }

        chosen = dir.filePath(chart + ".csv");
        // The fetched variable hides the method of the same name, hence this->. In
        // chart::BackgroundExport below the variable is ignored, as only namespaces and types are
        // looked up before "::".
        ChartMenu::perform(ChartMenu::Action::ExportData, this->chart(qPrintable(chart)));
        // The file is written in the background. The wait keeps the event loop running, and
        // reading before it ends could find the file missing or incomplete.
        QTRY_VERIFY(!chart::BackgroundExport::busy(form.get()));
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');

        // A later run's point of a step goes after those of the earlier runs.
        std::vector<Row> expected;
        // Starting at 3 leaves out the cleared runs but does not renumber: the first suspended row
        // begins "4,suspended,", because clearing one chart does not restart the run numbers.
        for (std::size_t k = phase == "suspended" ? 3 : 0; k < runs.size(); ++k)
            for (Row row : batchRows(runs[k], phase.toLatin1())) {
                row.text = QByteArray::number(k + 1) + ',' + phase.toLatin1() + ',' + row.text;
                expected.push_back(row);
            }
        // The rows were added run by run and only the step is compared, so it is the stability of
        // the sort that keeps equal steps in run order. A plain std::sort could swap them.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Row& a, const Row& b) { return a.step < b.step; });

        QCOMPARE(lines.front(), QByteArray("run,phase,step,load"));
        // Two more than the rows: the heading, and the empty piece that split() yields after the
        // final line break. Three rows give five pieces.
        QCOMPARE(lines.size(), static_cast<qsizetype>(expected.size()) + 2);
        QCOMPARE(lines.back(), QByteArray());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(lines[static_cast<qsizetype>(i) + 1], expected[i].text);
    }

    void clearThenRunStartsTheCountsAgain() {
        ModalWatcher watcher;
        watcher.answer = QMessageBox::Discard;
        click();
        click();
        // Two runs of 49 points each, with the fields as the form starts.
        QCOMPARE(chart("Chart3")->series(0)->count(), 98u);
        ChartMenu::perform(ChartMenu::Action::ClearAll, chart("Chart3"));
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            QCOMPARE(chart(name)->series(0)->count(), 0u);
            // A clear must also leave the axes following the data, or the next run could be drawn
            // outside the view.
            QVERIFY(chart(name)->isAutoRange());
        }
        click();
        QCOMPARE(chart("Chart2")->series(0)->count(), 89u);
        QCOMPARE(chart("Chart3")->series(0)->count(), 49u);
        QCOMPARE(chart("Chart1")->series(0)->count(), 80u);
        // The counts alone would not show where the new points lie, so the position of the second
        // one is checked too.
        QCOMPARE(chart("Chart3")->series(0)->xValue(1), 2.0);
    }

    // Two runs of 5,000,000 points fill the soluble series; the next run stops at once with a
    // message that names the chart. Clearing that chart lets the next run go through.
    void aFullSeriesClearedTakesRunsAgain() {
        ModalWatcher watcher;
        watcher.answer = QMessageBox::Discard;
        const QStringList startup{"300", "100", "90", "5", "10"};
        // The soluble series gets one point fewer than the third field says, as 90 gives 89, so
        // 5000001 gives 5,000,000 and two runs reach the limit exactly. The 0 in the last field
        // makes each run fail after those points.
        setFields({"300", "100", "5000001", "5", "0"});
        click();
        click();
        QCOMPARE(chart("Chart2")->series(0)->count(), TLineSeries::kMaxPoints);
        setFields(startup);
        click();
        // One box for each of the two runs that failed at t = 0, and one for the run that met the
        // full series.
        QCOMPARE(watcher.boxes().size(), 3u);
        QCOMPARE(watcher.boxes().back().text,
                 QStringLiteral("The chart “Растворимых веществ” holds at most 10000000 points "
                                "per series; the run stopped there. Clearing the chart (right "
                                "click, Clear chart) lets runs go on."));

        // The closed error boxes hand the activation back to the window.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        hover(chart("Chart2"));
        key(ChartMenu::shortcut(ChartMenu::Action::ClearChart));
        QCOMPARE(chart("Chart2")->series(0)->count(), 0u);
        QCOMPARE(watcher.boxes().size(), 4u); // the question before the clear
        click();
        // Still four: the run after the clear went through without a message.
        QCOMPARE(watcher.boxes().size(), 4u);
        QCOMPARE(chart("Chart2")->series(0)->count(), 89u);
        // The points of a single run, so neither the two failed runs nor the one stopped at the
        // full series left anything in this chart.
        QCOMPARE(chart("Chart1")->series(0)->count(), 80u);
    }

    void keysActOnTheChartUnderTheMouse() {
        ModalWatcher watcher;
        watcher.answer = QMessageBox::Discard;
        click();
        TChart* chart2 = chart("Chart2");
        hover(chart2);

        chosen = dir.filePath("by-key.png");
        key(QKeySequence::Save);
        // The suggested name is the chart's caption with the extension of the format; only the
        // file name is compared, not the folder.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Растворимых веществ.png"));
        QImage saved(chosen);
        // The image is in device pixels: a chart of 400 x 300 on a screen with ratio 2 gives 800 x
        // 600.
        QCOMPARE(saved.size(), chart2->size() * chart2->devicePixelRatio());

        // Emptied first, so that an image left from before cannot pass for the copied one.
        QApplication::clipboard()->clear();
        key(QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->image().size(),
                 chart2->size() * chart2->devicePixelRatio());

        key(QKeySequence::Print);
        QCOMPARE(printDialogs, 1);

        chosen = dir.filePath("by-key.csv");
        key(ChartMenu::shortcut(ChartMenu::Action::ExportData));
        QTRY_VERIFY(!chart::BackgroundExport::busy(form.get()));
        // Only that something was written; the content of an export is compared with the batch
        // tool in the test above.
        QVERIFY(QFileInfo(chosen).size() > 0);
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Растворимых веществ.csv"));

        QTest::mouseDClick(chart2, Qt::LeftButton);
        QTest::mouseMove(chart2, chart2->rect().center());
        // Scroll by wheel, then undo it by key.
        QWheelEvent wheel(chart2->rect().center(), chart2->mapToGlobal(chart2->rect().center()), {},
                          {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The angle is in eighths of a degree, so 120 is 15 degrees, one notch of a usual wheel.
        // sendEvent() returns after the chart has handled it, so the range can be checked at once.
        QApplication::sendEvent(chart2, &wheel);
        QVERIFY(!chart2->isAutoRange());
        key(ChartMenu::shortcut(ChartMenu::Action::ResetZoom));
        QVERIFY(chart2->isAutoRange());

        key(QKeySequence(Qt::Key_Menu));
        QMenu* menu = openPopup();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("ChartMenu"));
        QCOMPARE(menu->title(), QStringLiteral("Растворимых веществ"));
        // An open popup takes the keyboard, so it is closed before the next key.
        menu->close();

        key(ChartMenu::shortcut(ChartMenu::Action::ClearChart));
        QCOMPARE(chart2->series(0)->count(), 0u);
        // Clearing one chart leaves the others alone; the key for all charts then empties this one
        // as well.
        QCOMPARE(chart("Chart3")->series(0)->count(), 49u);
        // The closed question hands the activation back to the window.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        key(ChartMenu::shortcut(ChartMenu::Action::ClearAll));
        QCOMPARE(chart("Chart3")->series(0)->count(), 0u);
        // The keys, and the questions before the clears, took no focus from the button.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), find<QPushButton>("Button1"));
    }

    // In a text field Copy keeps its usual meaning; the other keys still reach the chart.
    void aFieldWithTheFocusKeepsItsCopy() {
        click();
        auto* edit = find<QLineEdit>("Edit1");
        // The click moved the focus to the button, so the field has to take it back before the
        // keys are sent.
        edit->setFocus();
        edit->selectAll();
        hover(chart("Chart2"));
        QApplication::clipboard()->clear();
        key(QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("300"));
        // An image here would mean that the chart had handled the key as well as the field.
        QVERIFY(QApplication::clipboard()->image().isNull());
        chosen = dir.filePath("from-field.png");
        key(QKeySequence::Save);
        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), QStringLiteral("300"));
    }

    void keysAwayFromTheChartsAskWhichChart() {
        click();
        // Any place outside the charts would do; with no chart under the mouse, the key opens a
        // menu of charts instead of acting.
        hover(find<QPushButton>("Button1"));
        chosen = dir.filePath("chosen.png");
        key(QKeySequence::Save);
        QMenu* menu = openPopup();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("ChartChooser"));
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Save image: which chart?"));
        QList<QAction*> choices;
        QStringList captions;
        // The heading is a disabled action, so this filter drops it together with the separators
        // and leaves just the charts.
        for (QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator()) {
                choices << action;
                captions << action->text();
            }
        QCOMPARE(captions, (QStringList{"Общее", "Растворимых веществ", "Взвешенных частиц"}));
        choices.at(2)->trigger();
        menu->close();
        // The save may come after trigger() has returned, so the file is waited for.
        QTRY_VERIFY(QFileInfo::exists(chosen));
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Взвешенных частиц.png"));
    }

    void f1ShowsTheKeysAndCtrlQQuits() {
        key(QKeySequence::HelpContents);
        QMessageBox* help = form->findChild<QMessageBox*>("HelpBox");
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        // The shortcut is compared in the platform's own notation, the form in which the help
        // shows it.
        QVERIFY(help->text().contains(
            QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
        QVERIFY(help->text().contains("Wheel"));
        help->accept();

        QVERIFY(form->isVisible());
        // Sent to the window itself and not through key(), so it does not matter which widget has
        // the focus once the help box is closed.
        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form->isVisible());
    }

    // A screen reader sees the main window as a frame, and an open menu among the application's
    // windows, named after what it is for and its items named as they read: a chart's menu, and
    // the choice of a chart. Closed, the menu is gone from the tree.
    void openMenusAreInTheAccessibleTree_data() {
        QTest::addColumn<QString>("chart"); // under the mouse, or none
        QTest::addColumn<QString>("menuName");
        QTest::newRow("chart menu") << "Chart3"
                                    << "Взвешенных частиц";
        QTest::newRow("choice of a chart") << ""
                                           << "The chart's menu: which chart?";
    }
    void openMenusAreInTheAccessibleTree() {
        QFETCH(QString, chart);
        QFETCH(QString, menuName);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Form1"));
        QAccessibleInterface* application = window->parent();
        QCOMPARE(application->role(), QAccessible::Application);
        QCOMPARE(application->indexOfChild(window), 0);
        // Counted before the menu opens. The menu is expected after the existing children, so with
        // one window it is child 1 and the count becomes 2.
        const int closedChildren = application->childCount();

        if (chart.isEmpty())
            hover(find<QPushButton>("Button1"));
        else
            hover(find<TChart>(chart.toLatin1().constData()));
        key(QKeySequence(Qt::Key_Menu));
        QMenu* menu = openPopup();
        QVERIFY(menu);
        QCOMPARE(application->childCount(), closedChildren + 1);
        QAccessibleInterface* shown = application->child(closedChildren);
        QVERIFY(shown);
        QCOMPARE(shown->object(), menu);
        QCOMPARE(shown->role(), QAccessible::PopupMenu);
        QCOMPARE(shown->text(QAccessible::Name), menuName);
        // A screen reader walks the tree in both directions, so the way up from the menu and its
        // index must agree with the way down.
        QCOMPARE(shown->parent(), application);
        QCOMPARE(application->indexOfChild(shown), closedChildren);
        QStringList items;
        // Separators have another role and are passed over. The disabled heading counts as an item
        // here, which is why the list for the choice of a chart has four names.
        for (int k = 0; k < shown->childCount(); ++k)
            if (shown->child(k)->role() == QAccessible::MenuItem)
                items << shown->child(k)->text(QAccessible::Name);
        if (chart.isEmpty()) {
            QCOMPARE(items, (QStringList{"The chart's menu: which chart?", "Общее",
                                         "Растворимых веществ", "Взвешенных частиц"}));
        } else {
            QStringList texts;
            for (const ChartMenu::Action action : ChartMenu::kActions)
                texts << ChartMenu::text(action);
            // The checkable items beside Reset zoom, which have no key.
            texts.insert(1, ChartMenu::logarithmicLoadText());
            // The order of the two insertions matters: A, B becomes A, logarithmic, B and then A,
            // logarithmic, runs apart, B.
            texts.insert(2, ChartMenu::runsApartText());
            QCOMPARE(items, texts);
        }
        menu->close();
        // The menu may leave the tree some time after close() returns; once it has, its old index
        // must give nothing.
        QTRY_COMPARE(application->childCount(), closedChildren);
        QCOMPARE(application->child(closedChildren), nullptr);
    }

    void tabCycleSkipsTheCharts() {
        QStringList order;
        // Six stops and one press more: the seventh must return to Edit1, which shows that the
        // cycle closes with no chart after the button. The focus is asked for anew each time
        // because every press moves it.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order,
                 (QStringList{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Button1", "Edit1"}));
    }
};

// Supplies main() with a QApplication. The class is declared in a .cpp file, so its generated
// meta-object code has to be included below it.
QTEST_MAIN(TestChartActions)
#include "TestChartActions.moc"
