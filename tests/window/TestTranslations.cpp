// The program's own texts and Qt's dialog texts under a Russian locale, and the form's fixed
// texts, which stay the same in every locale.

#include "AppTranslations.h"
#include "BackgroundExport.h"
#include "ChartMenu.h"
#include "LongRunMonitor.h"
#include "ModalWatcher.h"
#include "RunProgress.h"
#include "RunTableModel.h"
#include "RunsWindow.h"
#include "SeriesFullError.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Checks what a user reads in the program under a given locale. Most tests set the default locale
// first, then build an AppTranslations as a local that lives to the end of the test, and only then
// create the form or dialog whose texts they compare. The default locale is state shared by the
// whole process, so cleanup() puts it back between tests. The form tests drive the real window:
// they click Button1, or add points directly, and read the results through object names, the
// accessibility interface and the table model. The export test also changes the file chooser and
// the progress delay, which it restores itself.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also when a comparison
    // failed and left the test early, so a Russian default cannot leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void loadsForRussianOnly_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("russian");
        QTest::newRow("ru_RU") << "ru_RU" << true;
        QTest::newRow("ru") << "ru" << true;
        QTest::newRow("C") << "C" << false;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("de_DE") << "de_DE" << false;
    }
    void loadsForRussianOnly() {
        QFETCH(QString, locale);
        QFETCH(bool, russian);
        const AppTranslations translations{QLocale(locale)};
        QCOMPARE(translations.hasProgramTexts(), russian);
        // Qt's own texts are required for Russian only; for the other locales the test says
        // nothing about them.
        if (russian)
            QVERIFY(translations.hasQtTexts());
        // The limit 5 appears in the message while the second argument, 0, does not. The error is
        // created while the translations exist, so its text shows which language is in force.
        QCOMPARE(SeriesFullError(5, 0).what(),
                 russian ? std::string("График вмещает не более 5 точек в серии; расчёт "
                                       "остановлен на этом месте")
                         : std::string("A chart holds at most 5 points per series; the run "
                                       "stopped there"));
    }

    void progressDialogInRussian() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // QLocale() takes the default locale, so the setDefault() above has to come first.
        const AppTranslations translations{QLocale()};
        QWidget parent;
        LongRunMonitor monitor(&parent, 0);
        QVERIFY(monitor(model::RunProgress{2, 12345, 0.5, 0}));
        // The monitor's dialog is found by object name among the children of the parent it was
        // given, so the monitor need not expose it.
        auto* dialog = parent.findChild<QProgressDialog*>("RunProgressDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Идёт расчёт"));
        // The step 12345 is grouped in the Russian manner, with a no-break space (U+00A0) between
        // 12 and 345; an ordinary space here would make the comparison fail.
        QCOMPARE(dialog->labelText(), QStringLiteral("Фаза 2 из 3, шаг 12\u00A0345"));
        // Qt's own translation names the button.
        auto* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Отменить"));
    }

    void formTextsStayInEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ru_RU") << "ru_RU";
        QTest::newRow("de_DE") << "de_DE";
    }
    void formTextsStayInEveryLocale() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // Both the default locale and the translations are in place before the form is built, so a
        // text that did follow the locale would show up as a difference below.
        const AppTranslations translations{QLocale(locale)};
        TForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(form.findChild<QPushButton*>("Button1")->text(), QStringLiteral("Button1"));
        const std::pair<const char*, const char*> labels[] = {
            {"Label1", "C"},
            {"Label2", "D"},
            {"Label3", "Начальная загрязнённость"},
            {"Label4", "ph"},
            {"Label5", "t"},
            {"Label6", "Растворимых веществ"},
            {"Label7", "Взвешенных частиц"},
            {"Label8", "Общее"}};
        // The table holds narrow UTF-8 literals, some of them Cyrillic, hence the explicit
        // fromUtf8().
        for (const auto& [name, text] : labels)
            QCOMPARE(form.findChild<QLabel*>(name)->text(), QString::fromUtf8(text));
        for (const char* chart : {"Chart1", "Chart2", "Chart3"}) {
            auto* c = form.findChild<TChart*>(chart);
            QCOMPARE(c->titleText(), QStringLiteral("TChart"));
            // Series names end in a number that differs between charts, such as Series4 on Chart2,
            // so only the six letters before it are compared.
            QCOMPARE(c->series(0)->name().left(6), QStringLiteral("Series"));
        }
        QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("300"));
    }

    // What a Russian reader hears and sees of the charts: descriptions, the tooltip with its run
    // and the button's description in Russian, numbers in the Russian format, names as the form has
    // them.
    void chartTextsInRussian() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const AppTranslations translations{QLocale()};
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* button = form.findChild<QPushButton*>("Button1");
        auto* chart = form.findChild<TChart*>("Chart2");
        // The same interface is asked before and after the run: its description goes from no
        // points to the full summary, so it has to follow the chart's present contents.
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(described->text(QAccessible::Description), QStringLiteral("Точек нет."));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description),
                 QStringLiteral("Выполняет расчёт по пяти числам и добавляет полученные точки на "
                                "три графика"));
        // The texts are compared straight after the click with no waiting, so the run must be
        // finished when mouseClick() returns.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(described->text(QAccessible::Name), QStringLiteral("Растворимых веществ"));
        QCOMPARE(described->text(QAccessible::Description),
                 QStringLiteral("Series4: точек — 89, от шага 1 с нагрузкой 200 до шага 89 с "
                                "нагрузкой 147,05, наименьшая нагрузка 147,05, наибольшая 200."));
        // The pixel positions below come from the axes, so the chart is laid out and drawn with
        // the new points first.
        chart->replot();
        const TLineSeries* series = chart->series(0);
        // Indices count from 0, so index 88 is the last of the 89 points and the tooltip calls it
        // step 89.
        const QPoint at = QPointF(chart->xAxis->coordToPixel(series->xValue(88)),
                                  chart->yAxis->coordToPixel(series->yValue(88)))
                              .toPoint();
        QCOMPARE(chart->toolTipAt(at),
                 QStringLiteral("Растворимых веществ, Series4 · расчёт 1: N 300, C 100, D 90, ph "
                                "5, t 10\nШаг 89\nНагрузка 147,05"));
    }

    // The runs in Russian: the menu's items, the Runs window's columns and outcomes.
    void runsInRussian() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const AppTranslations translations{QLocale()};
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        // The item texts are read from ChartMenu's static functions, so no menu has to be opened.
        QStringList items;
        for (const ChartMenu::Action action :
             {ChartMenu::Action::Runs, ChartMenu::Action::ExportRuns,
              ChartMenu::Action::SaveSession, ChartMenu::Action::OpenSession})
            items << ChartMenu::text(action);
        items << ChartMenu::runsApartText();
        QCOMPARE(items, (QStringList{"Расчёты…", "Экспорт расчётов…", "Сохранить сеанс…",
                                     "Открыть сеанс…", "Рисовать расчёты отдельно"}));
        form.runs().showRuns();
        RunsWindow* runs = form.runs().runsWindow();
        QCOMPARE(runs->windowTitle(), QStringLiteral("Расчёты"));
        const QAbstractItemModel* table = runs->table()->model();
        QCOMPARE(table->headerData(RunTableModel::Run, Qt::Horizontal).toString(),
                 QStringLiteral("Расчёт"));
        // The single click above made one run, so row 0 is that run.
        QCOMPARE(table->index(0, RunTableModel::Outcome).data().toString(),
                 QStringLiteral("завершён"));
        QCOMPARE(table->index(0, RunTableModel::SolublePoints).data().toString(),
                 QStringLiteral("89"));
    }

    // An export in Russian: its progress, and the question when the window closes during it.
    void exportInRussian() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const AppTranslations translations{QLocale()};
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("данные.csv"));
        // Answers in place of the file dialog, which would otherwise wait for a user. The path is
        // captured by value, so the chooser holds its own copy.
        ChartMenu::setFileChooser([file](QWidget*, const QString&, const QString&,
                                         const QStringList&, QString*) { return file; });
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Three million points keep the export busy long enough for the window to be closed while
        // it is still going.
        std::vector<model::RunPoint> points(3'000'000);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = {double(i + 1), 1.0 / double(i + 1)};
        form.findChild<TChart*>("Chart2")->series(0)->addPoints(points, clRed);
        chart::BackgroundExport::setProgressDelay(0);
        ModalWatcher watcher;
        QStringList progress;
        // Each call adds two strings, title and label, so a list of size 2 means exactly one call.
        watcher.onProgress = [&](QProgressDialog* dialog) {
            progress << dialog->windowTitle() << dialog->labelText();
        };
        QStringList buttons;
        // The button texts are all collected before the click, because clicking may end the box.
        // The button is chosen by its role and not its text, so a wrong translation fails the
        // comparison below instead of leaving the box open.
        watcher.onBox = [&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                    button->click();
        };
        ChartMenu::perform(ChartMenu::Action::ExportData, form.findChild<TChart*>("Chart2"));
        // Runs the event loop until the progress dialog has been seen, so that close() below comes
        // in the middle of the export.
        QTRY_COMPARE(progress.size(), 2);
        form.close();
        // The chooser and the delay are static and outlive this test. They are put back before the
        // comparisons below, since a failing QCOMPARE returns at once.
        ChartMenu::setFileChooser({});
        chart::BackgroundExport::setProgressDelay(500);
        QCOMPARE(progress, (QStringList{"Экспорт данных", "Экспорт в «" + file + "»…"}));
        QCOMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(watcher.boxes().front().title, QStringLiteral("Экспорт данных"));
        QCOMPARE(watcher.boxes().front().text, "Экспорт в «" + file + "» ещё не завершён.");
        QCOMPARE(buttons, (QStringList{"Подождать", "Отменить экспорт"}));
        QVERIFY(!form.isVisible());
        // A cancelled export must leave nothing under the chosen name.
        QVERIFY(!QFile::exists(file));
    }
};

// The tests create widgets, so they need the application object that QTEST_MAIN sets up.
QTEST_MAIN(TestTranslations)
#include "TestTranslations.moc"
