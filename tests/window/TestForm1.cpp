// The main window as a user meets it: start-up state, runs by mouse and keyboard, the error box,
// interleaving of repeated runs and a cancelled long run.

#include "ModalWatcher.h"
#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

class TestForm1 : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    template <class T> T* find(const char* name) const {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s in the form", name);
        return w;
    }
    TLineSeries* series(const char* chart, int index = 0) const {
        return find<TChart>(chart)->series(index);
    }
    QPushButton* button() const { return find<QPushButton>("Button1"); }
    void setField(const char* name, const QString& text) { find<QLineEdit>(name)->setText(text); }

    // Sends a key to whatever has the focus, as the keyboard would.
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    void checkStartupRun(std::size_t times) {
        QCOMPARE(series("Chart2")->count(), 89 * times);
        QCOMPARE(series("Chart3")->count(), 49 * times);
        QCOMPARE(series("Chart1")->count(), 80 * times);
        QCOMPARE(series("Chart1", 1)->count(), 0u);
        QCOMPARE(series("Chart1", 2)->count(), 0u);
        QCOMPARE(series("Chart2")->color(0), clRed);
        QCOMPARE(series("Chart3")->color(0), clGreen);
        QCOMPARE(series("Chart1")->color(0), clBlue);
    }

private slots:
    void init() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCoreApplication::processEvents();
    }
    void cleanup() { form.reset(); }

    void startupState() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
        QTRY_COMPARE(form->frameGeometry(), QRect(213, 186, 870, 640));
        QCOMPARE(find<QLineEdit>("Edit1")->text(), QStringLiteral("300"));
        QCOMPARE(find<QLineEdit>("Edit2")->text(), QStringLiteral("100"));
        QCOMPARE(find<QLineEdit>("Edit3")->text(), QStringLiteral("90"));
        QCOMPARE(find<QLineEdit>("Edit4")->text(), QStringLiteral("5"));
        QCOMPARE(find<QLineEdit>("Edit5")->text(), QStringLiteral("10"));
        QCOMPARE(button()->text(), QStringLiteral("Button1"));
        QCOMPARE(QApplication::focusWidget(), button());
        for (const char* chart : {"Chart1", "Chart2", "Chart3"}) {
            QCOMPARE(find<TChart>(chart)->focusPolicy(), Qt::NoFocus);
            QCOMPARE(find<TChart>(chart)->series(0)->count(), 0u);
        }
    }

    void components_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("buddy");
        const auto row = [](const char* name, QRect r, const char* text, const char* buddy) {
            QTest::newRow(name) << QString::fromLatin1(name) << r << QString::fromUtf8(text)
                                << QString::fromLatin1(buddy);
        };
        row("Label1", {48, 72, 7, 13}, "C", "Edit2");
        row("Label2", {48, 112, 8, 13}, "D", "Edit3");
        row("Label3", {24, 16, 140, 13}, "Начальная загрязнённость", "Edit1");
        row("Label4", {40, 136, 12, 13}, "ph", "Edit4");
        row("Label5", {48, 168, 3, 13}, "t", "Edit5");
        row("Label6", {88, 304, 116, 13}, "Растворимых веществ", "");
        row("Label7", {504, 304, 101, 13}, "Взвешенных частиц", "");
        row("Label8", {456, 0, 35, 13}, "Общее", "");
        row("Chart1", {336, 24, 400, 250}, "", "");
        row("Button1", {112, 224, 75, 25}, "Button1", "");
        row("Edit1", {176, 16, 121, 21}, "300", "");
        row("Edit2", {88, 64, 121, 21}, "100", "");
        row("Chart2", {16, 344, 400, 250}, "", "");
        row("Chart3", {456, 336, 400, 250}, "", "");
        row("Edit3", {88, 104, 121, 21}, "90", "");
        row("Edit4", {88, 136, 121, 21}, "5", "");
        row("Edit5", {88, 168, 121, 21}, "10", "");
    }
    void components() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, buddy);
        QWidget* w = form->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), form.get());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label keeps its place and height and takes the width its text needs.
            QCOMPARE(w->pos(), geometry.topLeft());
            QCOMPARE(w->height(), geometry.height());
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
            QCOMPARE(label->text(), text);
            QCOMPARE(label->buddy() ? label->buddy()->objectName() : QString(), buddy);
            // A label before its field must end before the field begins.
            if (!buddy.isEmpty() && label->buddy()->y() < label->y() + label->height())
                QVERIFY(label->x() + label->width() <= label->buddy()->x());
            return;
        }
        QCOMPARE(w->geometry(), geometry);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QCOMPARE(edit->text(), text);
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            QCOMPARE(b->text(), text);
        } else {
            QCOMPARE(find<TChart>(name.toLatin1().constData())->titleText(),
                     QStringLiteral("TChart"));
        }
    }

    void tabCycle() {
        const char* order[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Button1"};
        for (const char* name : order) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
        }
    }

    void runFromStartupTexts_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("mouse click") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Space") << 2;
    }
    void runFromStartupTexts() {
        QFETCH(int, how);
        ModalWatcher watcher;
        if (how == 0)
            QTest::mouseClick(button(), Qt::LeftButton);
        else
            press(how == 1 ? Qt::Key_Return : Qt::Key_Space);
        checkStartupRun(1);
        QVERIFY(watcher.boxes().empty());
    }

    void badFieldShowsErrorBox_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in ph") << "Edit4"
                                       << "abc"
                                       << "'abc' is not a valid integer value.";
        QTest::newRow("empty N") << "Edit1"
                                 << ""
                                 << "'' is not a valid integer value.";
        QTest::newRow("Cyrillic in D") << "Edit3" << QStringLiteral("девять")
                                       << QStringLiteral("'девять' is not a valid integer value.");
        QTest::newRow("t = 0 fails in phase 3") << "Edit5"
                                                << "0"
                                                << "Invalid floating point operation.";
    }
    void badFieldShowsErrorBox() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        setField(field.toLatin1().constData(), text);
        ModalWatcher watcher;
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(watcher.boxes().size(), 1u);
        const ModalWatcher::Box& box = watcher.boxes().front();
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, 1);
        QCOMPARE(box.title, QStringLiteral("window-tests")); // the program file's name
        QCOMPARE(find<QLineEdit>(field.toLatin1().constData())->text(), text);
        QVERIFY(!button()->isDown());
        QCOMPARE(series("Chart1")->count(), 0u);
        if (field == "Edit5") {
            // Phases 1 and 2 ran before the fault and keep their points.
            QCOMPARE(series("Chart2")->count(), 89u);
            QCOMPARE(series("Chart3")->count(), 49u);
        } else {
            QCOMPARE(series("Chart2")->count(), 0u);
            QCOMPARE(series("Chart3")->count(), 0u);
        }
    }

    void boxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "Floating point overflow"
                                          << "Floating point overflow.";
        QTest::newRow("ends in a quote") << "'x' is"
                                         << "'x' is.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ends in a full stop") << "Done."
                                             << "Done.";
        QTest::newRow("ends below the full stop") << "Stop!"
                                                  << "Stop!";
        QTest::newRow("ends in a bracket") << "(x)"
                                           << "(x)";
        QTest::newRow("ends above it") << "Why?"
                                       << "Why?.";
        QTest::newRow("ends in Cyrillic") << QStringLiteral("ошибка") << QStringLiteral("ошибка.");
    }
    void boxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::boxText(message), shown);
    }

    void clickAfterFailedClickWorks() {
        setField("Edit4", "abc");
        ModalWatcher watcher;
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(watcher.boxes().size(), 1u);
        setField("Edit4", "5");
        QTest::mouseClick(button(), Qt::LeftButton);
        checkStartupRun(1);
        QCOMPARE(watcher.boxes().size(), 1u);
    }

    void secondClickInterleaves() {
        QTest::mouseClick(button(), Qt::LeftButton);
        QTest::mouseClick(button(), Qt::LeftButton);
        checkStartupRun(2);
        for (const char* chart : {"Chart1", "Chart2", "Chart3"}) {
            const TLineSeries* s = series(chart);
            for (std::size_t k = 0; k + 1 < s->count(); k += 2) {
                QCOMPARE(s->xValue(k), static_cast<double>(k / 2 + 1));
                QCOMPARE(s->xValue(k + 1), s->xValue(k));
                QCOMPARE(s->yValue(k + 1), s->yValue(k));
            }
        }
    }

    void cancelledLongRunKeepsItsPoints() {
        // With t = 0 the soluble load never falls, so phase 1 would run for billions of steps.
        setField("Edit3", "2147483647");
        setField("Edit5", "0");
        form->setProgressDelay(0);
        ModalWatcher watcher(20);
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(watcher.progressDialogsSeen(), 1);
        QVERIFY(watcher.boxes().empty());
        const TLineSeries* soluble = series("Chart2");
        QVERIFY(soluble->count() > 0);
        QVERIFY(soluble->count() < TLineSeries::kMaxPoints);
        QCOMPARE(soluble->xValue(soluble->count() - 1), static_cast<double>(soluble->count()));
        QCOMPARE(series("Chart3")->count(), 0u);
        QVERIFY(!form->findChild<QProgressDialog*>());

        // The window takes the next run as usual.
        const std::size_t kept = soluble->count();
        setField("Edit3", "90");
        setField("Edit5", "10");
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(soluble->count(), kept + 89);
        QCOMPARE(series("Chart1")->count(), 80u);
    }
};

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestForm1 test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestForm1.moc"
