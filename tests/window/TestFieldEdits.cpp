// The window's fields and their undo: a short edit undoes and redoes as in a plain line edit
// driven by the same keys; a long one (a paste of a megabyte, typing over or cutting a long
// selection, the context menu's Paste and Delete) keeps the whole text, is one step for Ctrl+Z and
// Ctrl+Shift+Z, and leaves the line edit no history of its characters.

#include "LongTextEdits.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleHints>
#include <QtTest>
#include <memory>

namespace {

using Keys = QList<QKeyCombination>;

QString megabyte(QChar first) {
    QString text(1 << 20, QLatin1Char('7'));
    text[0] = first;
    return text;
}

QMenu* contextMenuOf(QLineEdit* field) {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, field->rect().center(),
                            field->mapToGlobal(field->rect().center()));
    QApplication::sendEvent(field, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QAction* actionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')).startsWith(text))
            return action;
    return nullptr;
}

} // namespace

class TestFieldEdits : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    QLineEdit* field = nullptr;

    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    void undo() { QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); }
    void redo() { QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

private slots:
    void init() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        field = form->findChild<QLineEdit*>(QStringLiteral("Edit2"));
        field->setFocus();
    }
    void cleanup() {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        form.reset();
    }

    // Short edits, the field against a plain line edit given the same keys and the same text.
    void aShortEditUndoesAsInAnyLineEdit_data() {
        QTest::addColumn<Keys>("keys");
        const auto z = QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
        const auto redoKey = QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
        QTest::newRow("type, undo") << Keys{Qt::Key_End, Qt::Key_4, Qt::Key_2, z};
        QTest::newRow("type, undo twice, redo")
            << Keys{Qt::Key_End, Qt::Key_4, Qt::Key_Left, Qt::Key_5, z, z, redoKey};
        QTest::newRow("select all, type, undo")
            << Keys{QKeyCombination(Qt::ControlModifier, Qt::Key_A), Qt::Key_7, z};
        QTest::newRow("backspace, undo")
            << Keys{Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, z};
        QTest::newRow("cut, paste, undo, undo")
            << Keys{QKeyCombination(Qt::ControlModifier, Qt::Key_A),
                    QKeyCombination(Qt::ControlModifier, Qt::Key_X),
                    Qt::Key_1,
                    QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                    z,
                    z};
    }
    void aShortEditUndoesAsInAnyLineEdit() {
        QFETCH(Keys, keys);
        QLineEdit plain(field->text());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        const QString start = field->text();
        QStringList seen;
        QStringList expected;
        for (QLineEdit* edit : {&plain, field}) {
            edit->setText(start);
            edit->activateWindow();
            edit->setFocus();
            QApplication::clipboard()->clear();
            QStringList& texts = edit == field ? seen : expected;
            for (const QKeyCombination key : keys) {
                QTest::keyClick(edit, key.key(), key.keyboardModifiers());
                texts << edit->text();
            }
        }
        QCOMPARE(seen, expected);
    }

    void aLongPasteIsKeptWholeAndIsOneStep() {
        const QString before = field->text();
        const QString first = megabyte(QLatin1Char('1'));
        paste(first);
        QCOMPARE(field->text(), first);     // whole, past the line edit's own length limit
        QVERIFY(!field->isUndoAvailable()); // no step a character
        const QString second = megabyte(QLatin1Char('2'));
        paste(second);
        QCOMPARE(field->text(), second);
        undo();
        QCOMPARE(field->text(), first);
        undo(); // one step only
        QCOMPARE(field->text(), first);
        redo();
        QCOMPARE(field->text(), second);

        // A short edit after it is the line edit's own, and undoes first.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_5);
        QCOMPARE(field->text(), second + "5");
        undo();
        QCOMPARE(field->text(), second);
        undo();
        QCOMPARE(field->text(), first);
        // And the first paste's step is gone with the second: the text before it is not back.
        undo();
        QCOMPARE(field->text(), first);
        QVERIFY(field->text() != before);
    }

    // Over a long selection: each of these keys removes it whole, and a typed key then goes in.
    void aLongSelectionGoesWhole_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("toClipboard");
        QTest::newRow("typing") << QKeyCombination(Qt::Key_5) << "5" << false;
        QTest::newRow("Backspace") << QKeyCombination(Qt::Key_Backspace) << "" << false;
        QTest::newRow("Delete") << QKeyCombination(Qt::Key_Delete) << "" << false;
        QTest::newRow("Ctrl+X") << QKeyCombination(Qt::ControlModifier, Qt::Key_X) << "" << true;
        QTest::newRow("Ctrl+Backspace")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace) << "" << false;
    }
    void aLongSelectionGoesWhole() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, after);
        QFETCH(bool, toClipboard);
        const QString text = megabyte(QLatin1Char('9'));
        paste(text);
        field->selectAll();
        QApplication::clipboard()->clear();
        QTest::keyClick(field, key.key(), key.keyboardModifiers());
        QCOMPARE(field->text(), after);
        QCOMPARE(QApplication::clipboard()->text() == text, toClipboard);
        // Back to the long text in one step (after the typed key's own).
        undo();
        if (!after.isEmpty()) {
            QCOMPARE(field->text(), QString());
            undo();
        }
        QCOMPARE(field->text(), text);
    }

    // A long word goes by Ctrl+Backspace with nothing selected, as the line edit marks it.
    void aLongWordGoesWhole() {
        const QString word = megabyte(QLatin1Char('3'));
        paste(QStringLiteral("12 ") + word);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("12 "));
        undo();
        QCOMPARE(field->text(), QStringLiteral("12 ") + word);
    }

    void theContextMenuPastesAndDeletesWhole() {
        const QString text = megabyte(QLatin1Char('4'));
        QApplication::clipboard()->setText(text);
        field->selectAll();
        QMenu* menu = contextMenuOf(field);
        QVERIFY(menu);
        QAction* pasteAction = actionNamed(menu, QStringLiteral("Paste"));
        QVERIFY(pasteAction && pasteAction->isEnabled());
        pasteAction->trigger();
        QCOMPARE(field->text(), text);
        QVERIFY(!field->isUndoAvailable());
        menu->close();

        field->selectAll();
        menu = contextMenuOf(field);
        QVERIFY(menu);
        QAction* undoAction = actionNamed(menu, QStringLiteral("Undo"));
        QVERIFY(undoAction && undoAction->isEnabled()); // the whole-text step
        QAction* deleteAction = actionNamed(menu, QStringLiteral("Delete"));
        QVERIFY(deleteAction && deleteAction->isEnabled());
        deleteAction->trigger();
        QCOMPARE(field->text(), QString());
        menu->close();

        menu = contextMenuOf(field);
        QVERIFY(menu);
        actionNamed(menu, QStringLiteral("Undo"))->trigger();
        QCOMPARE(field->text(), text);
    }

    // Many short edits: the line edit's history is dropped before it holds a long stretch; the
    // field keeps its text and takes short edits and their undo as before.
    void manyShortEditsKeepTheHistoryShort() {
        const QString text = field->text();
        QTest::keyClick(field, Qt::Key_End);
        for (int i = 0; i < LongTextEdits::kLongStretch / 2 + 10; ++i) {
            QTest::keyClick(field, Qt::Key_8);
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        QTRY_VERIFY(!field->isUndoAvailable());
        QCOMPARE(field->text(), text);
        QCOMPARE(field->cursorPosition(), text.size());
        QTest::keyClick(field, Qt::Key_5);
        QCOMPARE(field->text(), text + "5");
        undo();
        QCOMPARE(field->text(), text);
    }

    // A field with a long text keeps its cursor lit, not blinking, while it has the focus: each
    // blink would draw the whole line again.
    void theCursorOfALongTextDoesNotBlink() {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        QVERIFY(flashTime > 0);
        paste(megabyte(QLatin1Char('2')));
        QCOMPARE(hints->cursorFlashTime(), 0);
        auto* shortField = form->findChild<QLineEdit*>(QStringLiteral("Edit3"));
        shortField->setFocus();
        QTRY_VERIFY(shortField->hasFocus());
        QCOMPARE(hints->cursorFlashTime(), flashTime);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(hints->cursorFlashTime(), 0);
        field->setText(QStringLiteral("100")); // short again
        QCOMPARE(hints->cursorFlashTime(), flashTime);
    }

    // The run still reads the field whole: a megabyte of blanks, then 12, is t = 12.
    void theRunReadsTheWholePaste() {
        const QString blanksThen12 = QString(1 << 20, QLatin1Char(' ')) + QStringLiteral("12");
        field = form->findChild<QLineEdit*>(QStringLiteral("Edit5"));
        field->setFocus();
        paste(blanksThen12);
        QCOMPARE(field->text(), blanksThen12);
        form->Button1Click();
        TForm1 reference;
        reference.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("12"));
        reference.Button1Click();
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            const TLineSeries* got = form->findChild<TChart*>(QString::fromLatin1(name))->series(0);
            const TLineSeries* want =
                reference.findChild<TChart*>(QString::fromLatin1(name))->series(0);
            QVERIFY(want->count() > 0);
            QCOMPARE(got->count(), want->count());
            QCOMPARE(got->yValue(got->count() - 1), want->yValue(want->count() - 1));
        }
    }
};

QTEST_MAIN(TestFieldEdits)
#include "TestFieldEdits.moc"
