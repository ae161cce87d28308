#include "ErrorBox.h"

#include "MessageText.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <algorithm>

namespace {

// A label lays its whole text out, again for each size it is asked about; past this many
// characters that takes longer than a box may take to appear, whatever the screen.
constexpr qsizetype kLabelCharacters = 2000;

} // namespace

ErrorBox::ErrorBox(QWidget* parent)
    : QMessageBox(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok, parent),
      text_(new MessageText(this)) {
    setObjectName(QStringLiteral("ErrorBox"));
    setDefaultButton(QMessageBox::Ok);
    // The message quotes what the user typed: shown as it stands, never read as markup (an <img>
    // in a field would otherwise make the box load a file). Set before any text.
    setTextFormat(Qt::PlainText);
    text_->setObjectName(QStringLiteral("ErrorBoxText"));
    text_->installEventFilter(this);
    text_->hide();
}

void ErrorBox::setMessage(const QString& message) {
    message_ = message;
    scrolls_ = !fitsTheLabel(message);
    if (!scrolls_) {
        text_->hide();
        text_->clear();
        if (QLabel* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->show();
        setText(message);
        return;
    }
    setText(QString());
    if (QLabel* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->hide();
    const QRect area = availableArea();
    // Half the screen each way leaves room for the icon, the margins, the button and a frame.
    text_->setFixedSize(std::clamp(area.width() / 2, 240, 720),
                        std::clamp(area.height() / 2, 120, 560));
    // Lines that mostly fit the width: a line cut again by the wrap would leave a stub.
    const int average = std::max(1, text_->fontMetrics().averageCharWidth());
    text_->setMessage(message, (text_->width() - 40) * 4 / 5 / average);
    text_->moveCursor(QTextCursor::Start);
    placeText();
    text_->show();
}

QRect ErrorBox::availableArea() const {
    const QWidget* over = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool ErrorBox::fitsTheLabel(const QString& message) const {
    if (message.size() > kLabelCharacters)
        return false;
    // The label wraps at about half the screen's width; each line of the message takes at least
    // one line of the label. Characters are counted wide, as many scripts' are.
    const QRect area = availableArea();
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const qsizetype perLine = std::max(1, area.width() / 2 / (2 * metrics.averageCharWidth()));
    qsizetype lines = 0;
    for (const QStringView line : QStringView(message).split(QLatin1Char('\n')))
        lines += 1 + line.size() / perLine;
    return lines * metrics.lineSpacing() <= area.height() / 2;
}

void ErrorBox::placeText() {
    // Where the label is, which the box puts in its grid again when its style changes.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    QLabel* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (grid == nullptr || label == nullptr || grid->indexOf(text_) >= 0)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->addWidget(text_, row, column, rows, columns);
}

void ErrorBox::showEvent(QShowEvent* event) {
    placeText();
    QMessageBox::showEvent(event);
    if (QAbstractButton* ok = button(QMessageBox::Ok))
        ok->setFocus();
}

void ErrorBox::hideEvent(QHideEvent* event) {
    QMessageBox::hideEvent(event);
    // A long message's layout is large; the box is kept for the next error.
    if (scrolls_)
        text_->clear();
}

void ErrorBox::changeEvent(QEvent* event) {
    QMessageBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        placeText();
}

void ErrorBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

bool ErrorBox::eventFilter(QObject* watched, QEvent* event) {
    // The text takes Ctrl+C for its selection; with none, it copies the whole message.
    if (watched == text_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
        !text_->textCursor().hasSelection()) {
        copy();
        return true;
    }
    return QMessageBox::eventFilter(watched, event);
}

void ErrorBox::copy() {
    if (scrolls_ && text_->textCursor().hasSelection())
        QApplication::clipboard()->setText(text_->selectedMessage());
    else
        QApplication::clipboard()->setText(message_);
}
