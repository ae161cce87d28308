// The main window as a user meets it: start-up state, runs by mouse and keyboard, the error box,
// interleaving of repeated runs and a cancelled long run.

#include "ModalWatcher.h"
#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"
#include "WheelScrollLatch.h"
#include "WindowPlacement.h"

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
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
    QScrollArea* scrollArea() const { return find<QScrollArea>("ScrollArea"); }
    QWidget* clientArea() const { return scrollArea()->widget(); }
    void setField(const char* name, const QString& text) { find<QLineEdit>(name)->setText(text); }
    // Replaces a field's text by a paste from the clipboard, as the user's Ctrl+V would.
    void pasteInto(const char* name, const QString& text) {
        QApplication::clipboard()->setText(text);
        auto* edit = find<QLineEdit>(name);
        edit->selectAll();
        edit->paste();
    }
    // A run that only Cancel or a close ends: with t = 0 the soluble load never falls.
    void setEndlessRun() {
        setField("Edit3", "2147483647");
        setField("Edit5", "0");
        form->setProgressDelay(0);
    }
    // The points of one run, 1, 2, 3 ... in step order, and no second run's interleaved with them.
    static bool holdsOneRun(const TLineSeries* s) {
        return s->count() > 0 && s->xValue(s->count() - 1) == static_cast<double>(s->count());
    }

    // The window takes a size of the user's once it has found its place; without a window
    // manager it keeps looking for a frame for a while after the show.
    void resizeByHand(QSize size) {
        QTRY_VERIFY_WITH_TIMEOUT((form->resize(size), form->size() == size), 5000);
        QTest::qWait(50);
        QCOMPARE(form->size(), size);
    }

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
        // The form holds every component in its client area, the page of its scroll area; with
        // nothing scrolled each stands where it would stand in the window's client area itself.
        QCOMPARE(w->parentWidget(), clientArea());
        QCOMPARE(w->mapTo(form.get(), QPoint(0, 0)), geometry.topLeft());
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

    // After the box of a conversion error the field whose text failed has the focus, its text
    // selected, so that typing replaces it; after any other error the focus is where it was. The
    // first bad field is the first read: Edit2, Edit3, Edit4, Edit5, then Edit1.
    void focusAfterTheErrorBox_data() {
        QTest::addColumn<QStringList>("texts"); // field, text, field, text ...
        QTest::addColumn<QString>("focusBefore");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("letters in ph") << QStringList{"Edit4", "abc"} << "Button1"
                                       << "Edit4";
        QTest::newRow("empty N") << QStringList{"Edit1", ""} << "Button1"
                                 << "Edit1";
        QTest::newRow("N and C bad: C is read first")
            << QStringList{"Edit1", "x", "Edit2", "y"} << "Button1"
            << "Edit2";
        QTest::newRow("t and D bad: D is read first")
            << QStringList{"Edit5", "q", "Edit3", "r"} << "Button1"
            << "Edit3";
        QTest::newRow("N and ph hold the same text")
            << QStringList{"Edit1", "1.5", "Edit4", "1.5"} << "Button1"
            << "Edit4";
        QTest::newRow("bad ph, the run started from D") << QStringList{"Edit4", "abc"} << "Edit3"
                                                        << "Edit4";
        QTest::newRow("t = 0: back to the button") << QStringList{"Edit5", "0"} << "Button1"
                                                   << "Button1";
        QTest::newRow("t = 0: back to C") << QStringList{"Edit5", "0"} << "Edit2"
                                          << "Edit2";
    }
    void focusAfterTheErrorBox() {
        QFETCH(QStringList, texts);
        QFETCH(QString, focusBefore);
        QFETCH(QString, focusAfter);
        for (qsizetype k = 0; k + 1 < texts.size(); k += 2)
            setField(texts[k].toLatin1().constData(), texts[k + 1]);
        ModalWatcher watcher;
        if (focusBefore == "Button1") {
            QTest::mouseClick(button(), Qt::LeftButton);
        } else {
            // A run that does not start from the button, as a shortcut's would.
            find<QLineEdit>(focusBefore.toLatin1().constData())->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget()->objectName(), focusBefore);
            form->Button1Click();
        }
        QTRY_COMPARE(watcher.boxes().size(), 1u);
        // The window manager gives the window back its activation once the box is gone.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            edit && focusAfter != focusBefore) {
            QCOMPARE(edit->selectedText(), edit->text());
            QCOMPARE(edit->cursorPosition(), edit->text().size());
            QTest::keyClicks(edit, "7");
            QCOMPARE(edit->text(), QStringLiteral("7"));
        }
        // The tab order is as it was: the cycle goes on from here.
        const QStringList cycle{"Button1", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
        const qsizetype at = cycle.indexOf(focusAfter);
        for (qsizetype k = 1; k <= cycle.size(); ++k) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), cycle[(at + k) % cycle.size()]);
        }
    }

    // The field at fault is scrolled into view when the window is too small to show it.
    void fieldAtFaultIsScrolledIntoView() {
        resizeByHand(QSize(300, 120));
        scrollArea()->horizontalScrollBar()->setValue(
            scrollArea()->horizontalScrollBar()->maximum());
        setField("Edit5", "ten");
        QWidget* edit = find<QLineEdit>("Edit5");
        QVERIFY(edit->visibleRegion().isEmpty());
        ModalWatcher watcher;
        form->Button1Click();
        QCOMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(form->focusWidget(), edit);
        QCOMPARE(edit->visibleRegion(), QRegion(edit->rect()));
        QWidget* label = find<QLabel>("Label5");
        QCOMPARE(label->visibleRegion(), QRegion(label->rect()));
    }

    // Scroll bars show only when the window is smaller than what the form holds, and then every
    // component can be scrolled into view: whole where it fits in the window, and each of its
    // corners (a chart's right and bottom edges) where it does not. The first row is the window
    // as the screen it opens on lets it be.
    void everyComponentCanBeScrolledTo_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as placed on this screen") << QSize();
        QTest::newRow("the stated client size") << QSize(870, 640);
        QTest::newRow("narrow") << QSize(600, 640);
        QTest::newRow("low") << QSize(870, 400);
        QTest::newRow("small") << QSize(320, 240);
        QTest::newRow("smaller than a chart") << QSize(300, 200);
    }
    void everyComponentCanBeScrolledTo() {
        QFETCH(QSize, size);
        const QRect placed =
            WindowPlacement::place(TForm1::kFrameGeometry, form->screen()->availableGeometry());
        QTRY_COMPARE(form->frameGeometry(), placed);
        if (size.isValid())
            resizeByHand(size);
        QScrollArea* area = scrollArea();
        QRect extent; // what the form holds, in its client area's coordinates
        for (QWidget* w : clientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            extent |= w->geometry();
        const QSize window = form->size();
        const bool tooNarrow = window.width() < extent.right() + 1;
        const bool tooLow = window.height() < extent.bottom() + 1;
        const bool bars =
            area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible();
        QCOMPARE(bars, tooNarrow || tooLow);
        if (!bars) {
            QCOMPARE(area->viewport()->geometry(), form->rect());
            QCOMPARE(clientArea()->pos(), QPoint(0, 0));
        }
        // Scrolls so that a rectangle of the client area shows, as far as it fits.
        const auto show = [area](const QRect& r) {
            area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1,
                                r.height() / 2 + 1);
        };
        const QSize view = area->viewport()->size();
        for (QWidget* w : clientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect r = w->geometry();
            if (r.width() < view.width() && r.height() < view.height()) {
                show(r);
                QVERIFY2(w->visibleRegion() == QRegion(w->rect()), qPrintable(w->objectName()));
            }
            for (const QPoint corner :
                 {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                show(QRect(corner, QSize(1, 1)));
                QVERIFY2(w->visibleRegion().contains(w->mapFromParent(corner)),
                         qPrintable(QStringLiteral("%1 at (%2, %3)")
                                        .arg(w->objectName())
                                        .arg(corner.x())
                                        .arg(corner.y())));
            }
        }
    }

    // The wheel over a chart zooms it; Shift+wheel there, or the wheel where no chart is, scrolls
    // the window, and a turn that began scrolling goes on scrolling when a chart moves under the
    // pointer. Events come as from the window system, which passes them up the parents.
    void wheelZoomsAChartOrScrollsTheWindow() {
        resizeByHand(QSize(500, 300));
        QScrollBar* bar = scrollArea()->verticalScrollBar();
        QVERIFY(bar->isVisible());
        auto* chart1 = find<TChart>("Chart1");
        auto* chart2 = find<TChart>("Chart2");
        const auto notch = [this](QPoint inWindow, Qt::KeyboardModifiers keys) {
            QWidget* under = form->childAt(inWindow);
            QWheelEvent wheel(under->mapFrom(form.get(), inWindow), form->mapToGlobal(inWindow),
                              QPoint(), QPoint(0, -120), Qt::NoButton, keys, Qt::NoScrollPhase,
                              false);
            // Delivered as the window system's (sendEvent would pass it to `under` alone).
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QCoreApplication::instance()->notify(under, &wheel);
        };
        const QPoint overChart1 = chart1->mapTo(form.get(), QPoint(100, 100));
        notch(overChart1, Qt::NoModifier);
        QVERIFY(!chart1->isAutoRange());
        QCOMPARE(bar->value(), 0);
        chart1->restoreAutoRange();

        notch(overChart1, Qt::ShiftModifier);
        QVERIFY(chart1->isAutoRange());
        QVERIFY(bar->value() > 0);
        bar->setValue(0);

        // Beside the button, where no chart is; as the page moves up Chart2 comes under the
        // pointer, and the turn scrolls on to the end without zooming it.
        const QPoint free(250, 150);
        QCOMPARE(form->childAt(free), clientArea());
        for (int k = 0; k < 20; ++k)
            notch(free, Qt::NoModifier);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(chart2->isAutoRange());
        QVERIFY(qobject_cast<TChart*>(form->childAt(free)));

        // After a pause the wheel there zooms the chart under it.
        QTest::qWait(WheelScrollLatch::kTurnPauseMs + 100);
        auto* under = qobject_cast<TChart*>(form->childAt(free));
        notch(free, Qt::NoModifier);
        QVERIFY(!under->isAutoRange());
        QCOMPARE(bar->value(), bar->maximum());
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

    // The box shows the message exactly as it stands: markup is not read, a NUL does not end it.
    void errorBoxShowsTheTextAsItStands_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold markup") << "<b>7</b>";
        QTest::newRow("an image of an endless file") << "<img src=/dev/zero>";
        QTest::newRow("an image of a file") << "<img src=/etc/hostname>";
        QTest::newRow("an entity") << "&lt;1&gt;";
        QTest::newRow("a NUL between digits")
            << QStringLiteral("12") + QChar(0) + QStringLiteral("34");
        QTest::newRow("a NUL alone") << QString(QChar(0));
    }
    void errorBoxShowsTheTextAsItStands() {
        QFETCH(QString, text);
        setField("Edit4", text);
        QCOMPARE(find<QLineEdit>("Edit4")->text(), text);
        const QString shown = "'" + text + "' is not a valid integer value.";
        ModalWatcher watcher;
        int labelWidth = -1;
        bool wrapped = false;
        watcher.onBox = [&](QMessageBox* box) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                labelWidth = label->sizeHint().width();
                wrapped = label->wordWrap();
            }
        };
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(watcher.boxes().front().text, shown);
        QCOMPARE(watcher.boxes().front().format, Qt::PlainText);
        // Read as markup, the tags would take no room and an image would take its own. (A text
        // long enough to be wrapped has no single-line width to compare.)
        const int literal =
            QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(shown);
        if (!wrapped)
            QVERIFY2(
                labelWidth >= literal * 9 / 10 && labelWidth <= literal * 11 / 10 + 20,
                qPrintable(QStringLiteral("label %1 px, text %2 px").arg(labelWidth).arg(literal)));
        QCOMPARE(series("Chart2")->count(), 0u);
    }

    // A paste is kept whole, past the 32,767 characters a line edit takes by default.
    void pasteIsKeptWhole() {
        // Cut at 32,767 characters this would read as t = 1.
        const QString blanksThen12 = QString(32766, QLatin1Char(' ')) + QStringLiteral("12");
        pasteInto("Edit5", blanksThen12);
        QCOMPARE(find<QLineEdit>("Edit5")->text(), blanksThen12);
        ModalWatcher watcher;
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(watcher.boxes().empty());

        TForm1 reference; // the same run with t typed as 12
        reference.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("12"));
        reference.Button1Click();
        for (const char* chart : {"Chart1", "Chart2", "Chart3"}) {
            const TLineSeries* got = series(chart);
            const TLineSeries* want =
                reference.findChild<TChart*>(QString::fromLatin1(chart))->series(0);
            QCOMPARE(got->count(), want->count());
            QCOMPARE(got->yValue(got->count() - 1), want->yValue(want->count() - 1));
        }
    }

    void megabytePasteOfEmojiIsQuotedWhole() {
        QString emoji;
        for (int i = 0; i < (1 << 20) / 4; ++i) // four UTF-8 bytes each
            emoji += QStringLiteral("\U0001F600");
        pasteInto("Edit1", emoji);
        QCOMPARE(find<QLineEdit>("Edit1")->text().size(), emoji.size());
        ModalWatcher watcher;
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(watcher.boxes().size(), 1u);
        const QString& text = watcher.boxes().front().text;
        QCOMPARE(text.size(), emoji.size() + 32);
        QVERIFY(text == "'" + emoji + "' is not a valid integer value.");
        QCOMPARE(series("Chart2")->count(), 0u);
    }

    // While a run, its progress dialog or its error box is on the stack a click is dropped, as a
    // disabled window would drop it; it never starts a run inside the running one.
    void clickDuringARunIsDropped_data() {
        QTest::addColumn<int>("when");
        QTest::newRow("queued behind the error box") << 0;
        QTest::newRow("while the progress dialog is up") << 1;
        QTest::newRow("in the same pass as Cancel") << 2;
    }
    void clickDuringARunIsDropped() {
        QFETCH(int, when);
        ModalWatcher watcher(when == 2 ? -1 : 40);
        const auto click = [this] {
            QTest::mouseClick(button(), Qt::LeftButton);
            QTest::keyClick(button(), Qt::Key_Space);
        };
        if (when == 0) {
            setField("Edit5", "0"); // phases 1 and 2 run, then phase 3 fails
            watcher.onBox = [&](QMessageBox*) { click(); };
        } else {
            setEndlessRun();
            watcher.onProgress = [&](QProgressDialog* progress) {
                if (when == 1)
                    click();
                else
                    QTimer::singleShot(20, progress, [progress, click] {
                        progress->cancel();
                        click();
                    });
            };
            QTimer::singleShot(10000, [] { // a run nested in the first would be endless too
                for (auto* p : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QProgressDialog*>(p))
                        dialog->cancel();
            });
        }
        QTest::mouseClick(button(), Qt::LeftButton);
        if (when == 0) {
            QCOMPARE(watcher.boxes().size(), 1u);
            QCOMPARE(series("Chart2")->count(), 89u);
            QCOMPARE(series("Chart3")->count(), 49u);
        } else {
            QVERIFY(watcher.boxes().empty());
            QCOMPARE(watcher.progressDialogsSeen(), 1);
            QVERIFY(holdsOneRun(series("Chart2")));
            QCOMPARE(series("Chart3")->count(), 0u);
        }
        QCOMPARE(series("Chart1")->count(), 0u);
        QVERIFY(form->isVisible());
        // The window takes the next click as usual.
        setField("Edit3", "90");
        setField("Edit5", "10");
        const std::size_t before = series("Chart3")->count();
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(series("Chart3")->count(), before + 49);
    }

    // A close while a run is on cancels the run, keeps its points and then closes the window.
    void closeDuringARunEndsIt_data() {
        QTest::addColumn<int>("when");
        QTest::newRow("idle") << 0;
        QTest::newRow("progress dialog up") << 1;
        QTest::newRow("error box up") << 2;
    }
    void closeDuringARunEndsIt() {
        QFETCH(int, when);
        ModalWatcher watcher;
        // The close as the platform delivers it, to the window rather than the widget.
        const auto requestClose = [this] {
            QCloseEvent close;
            QApplication::sendEvent(form->windowHandle(), &close);
        };
        if (when == 0) {
            requestClose();
            QVERIFY(!form->isVisible());
            return;
        }
        bool boxOpenAfterClose = true;
        QElapsedTimer clock;
        if (when == 1) {
            setEndlessRun();
            watcher.onProgress = [&](QProgressDialog*) {
                clock.start();
                QTimer::singleShot(20, form.get(), requestClose);
            };
            QTimer::singleShot(10000, [] { // without the close the run would not end
                for (auto* p : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QProgressDialog*>(p))
                        dialog->cancel();
            });
        } else {
            setField("Edit5", "0");
            watcher.onBox = [&](QMessageBox* box) {
                form->close(); // as a termination signal closes it
                boxOpenAfterClose = box->isVisible();
            };
        }
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->findChild<QProgressDialog*>());
        if (when == 1) {
            QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(holdsOneRun(series("Chart2")));
        } else {
            QVERIFY(!boxOpenAfterClose);
            QCOMPARE(series("Chart3")->count(), 49u);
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

    // The outer geometry with the frame the platform gives (none, or a simulated one), placed
    // as the placement rule says for this screen.
    void outerGeometryOnTheScreen() {
        const QRect expected =
            WindowPlacement::place(TForm1::kFrameGeometry, form->screen()->availableGeometry());
        QTRY_COMPARE(form->frameGeometry(), expected);
        const QMargins frame = form->windowHandle()->frameMargins();
        QCOMPARE(form->size(), expected.size().shrunkBy(frame));
        if (qEnvironmentVariable("QT_QPA_PLATFORM").contains("framed"))
            QVERIFY(!frame.isNull());
    }

    void accessibleChartsAndButton() {
        QLocale::setDefault(QLocale::c());
        const std::pair<const char*, const char*> captions[] = {{"Chart1", "Общее"},
                                                                {"Chart2", "Растворимых веществ"},
                                                                {"Chart3", "Взвешенных частиц"}};
        auto accessible = [&](const char* name) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(find<QWidget>(name));
            if (!a)
                qFatal("no accessible interface for %s", name);
            return a;
        };
        for (const auto& [chart, caption] : captions) {
            QAccessibleInterface* a = accessible(chart);
            QCOMPARE(a->role(), QAccessible::Chart);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(caption));
            QCOMPARE(a->text(QAccessible::Description), QStringLiteral("No points."));
        }
        QVERIFY(!accessible("Button1")->text(QAccessible::Description).isEmpty());
        QCOMPARE(accessible("Button1")->text(QAccessible::Name), QStringLiteral("Button1"));

        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(accessible("Chart1")->text(QAccessible::Description),
                 QStringLiteral("Series1: 80 points, from step 1 load 299.541 to step 80 load "
                                "-6.499, lowest load -6.499, highest load 299.541."));
        QCOMPARE(accessible("Chart2")->text(QAccessible::Description),
                 QStringLiteral("Series4: 89 points, from step 1 load 200 to step 89 load "
                                "147.05, lowest load 147.05, highest load 200."));
        QCOMPARE(accessible("Chart3")->text(QAccessible::Description),
                 QStringLiteral("Series5: 49 points, from step 1 load 99.52 to step 49 load "
                                "89.585, lowest load 89.585, highest load 99.52."));
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(accessible("Chart1")
                    ->text(QAccessible::Description)
                    .startsWith(QStringLiteral("Series1: 160 points, from step 1 load 299.541 "
                                               "to step 80 load -6.499,")));
        // The name stays the caption, whatever the description says.
        QCOMPARE(accessible("Chart1")->text(QAccessible::Name), QStringLiteral("Общее"));
    }
};

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestForm1 test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestForm1.moc"
