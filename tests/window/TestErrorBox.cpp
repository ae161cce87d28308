// The error box with messages of every size on a 1024 x 768 screen: a short one in the label as
// before; a megabyte of emoji, a megabyte of letters and 10,000 lines in a text that scrolls,
// with the box inside the screen and its OK button on it and the default. Ctrl+C copies the whole
// message, and a selection of the scrolling text copies the message's own characters.

#include "ErrorBox.h"
#include "MessageText.h"
#include "ModalWatcher.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>
#include <memory>

namespace {

QString repeated(const QString& piece, qsizetype times) {
    QString text;
    text.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        text += piece;
    return text;
}

QString letters(qsizetype count) {
    QString text(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        text[i] = QChar(static_cast<char16_t>(u'a' + (i * 7) % 26));
    return text;
}

QString lines(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

private slots:
    void init() {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void theBoxFitsTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("a short text") << QStringLiteral("abc") << false;
        QTest::newRow("a megabyte of emoji")
            << repeated(QStringLiteral("\U0001F600"), (1 << 20) / 4) << true;
        QTest::newRow("a megabyte of letters") << letters(1 << 20) << true;
        QTest::newRow("10,000 lines") << lines(10000) << true;
        QTest::newRow("2,000 blanks then x")
            << QString(2000, QLatin1Char(' ')) + QStringLiteral("x") << true;
    }
    void theBoxFitsTheScreen() {
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        form->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(text);
        const QString message = "'" + text + "' is not a valid integer value.";
        const QRect screen = form->screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(1024, 768));
        ModalWatcher watcher;
        watcher.onBox = [&](QMessageBox* box) {
            auto* error = qobject_cast<ErrorBox*>(box);
            QVERIFY(error);
            QCOMPARE(error->scrolls(), scrolls);
            QVERIFY2(screen.contains(box->frameGeometry()),
                     qPrintable(QStringLiteral("box %1x%2 at %3,%4")
                                    .arg(box->width())
                                    .arg(box->height())
                                    .arg(box->x())
                                    .arg(box->y())));
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QVERIFY(ok && ok->isVisible());
            QVERIFY(qobject_cast<QPushButton*>(ok)->isDefault());
            const QRect okOnScreen(ok->mapToGlobal(QPoint()), ok->size());
            QVERIFY(screen.contains(okOnScreen));
            QVERIFY(box->geometry().contains(okOnScreen));
            auto* shown = box->findChild<MessageText*>();
            QCOMPARE(shown && shown->isVisible(), scrolls);
            if (scrolls) {
                QCOMPARE(shown->message(), message);
                QVERIFY(shown->verticalScrollBar()->maximum() > 0 || text.size() < 10000);
            } else {
                QCOMPARE(box->text(), message);
            }

            // The box takes the keyboard, with OK ready for Enter.
            QVERIFY(QTest::qWaitForWindowActive(box));
            QTRY_COMPARE(QApplication::focusWidget(), ok);
            QApplication::clipboard()->clear();
            QTest::keyClick(ok, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), message);
            if (scrolls) {
                // In the text, with nothing selected, Ctrl+C copies the whole message too.
                shown->setFocus();
                QApplication::clipboard()->clear();
                QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
                QCOMPARE(QApplication::clipboard()->text(), message);
            }
        };
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QCOMPARE(watcher.boxes().size(), 1u);
        QCOMPARE(watcher.boxes().front().text, message);
    }

    // The text shown is cut into short lines; a selection copies what the message holds there:
    // no cut shows in it, and the message's own line breaks come back as they were.
    void aSelectionCopiesTheMessagesOwnCharacters() {
        const QString message = QStringLiteral("first\r\nsecond\rthird") + QChar(0x2029) +
                                letters(3000) + QStringLiteral(" word ") +
                                repeated(QStringLiteral("\U0001F469\u200D\U0001F52C"), 400) +
                                QStringLiteral("e\u0301") +
                                repeated(QStringLiteral("e\u0301"), 300) + QStringLiteral("\nlast");
        MessageText text;
        text.resize(400, 300);
        constexpr int kLine = 50;
        text.setMessage(message, kLine);
        for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() - 1 <= kLine);
            const QString line = block.text();
            if (!line.isEmpty()) // no character split at the start of a line
                QVERIFY2(!line[0].isLowSurrogate() && !line[0].isMark() && line[0] != QChar(0x200D),
                         qPrintable(line));
        }
        QVERIFY(text.document()->blockCount() > message.size() / kLine);
        text.selectAll();
        QCOMPARE(text.selectedMessage(), message);
        const int end = text.document()->characterCount() - 1;
        auto* random = QRandomGenerator::global();
        for (int trial = 0; trial < 200; ++trial) {
            const int at = random->bounded(end + 1);
            QTextCursor cursor(text.document());
            cursor.setPosition(at, QTextCursor::KeepAnchor);
            text.setTextCursor(cursor);
            const QString head = text.selectedMessage();
            cursor.setPosition(at);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            text.setTextCursor(cursor);
            QCOMPARE(head + text.selectedMessage(), message);
        }
    }
};

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestErrorBox.moc"
