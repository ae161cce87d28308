#include "LongTextEdits.h"

#include "OutOfMemory.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>

namespace {

// About what a line edit needs, at its peak, for each character of a text it is given: its text,
// the text it displays and the layout of it (measured: 70 bytes).
constexpr std::size_t kBytesPerCharacter = 96;

// Asks for the memory a line edit will need for a text of `characters`, and gives it back. The
// line edit's own allocations end the program when they fail; the question does not.
bool roomFor(qsizetype characters) {
    const std::size_t bytes = kBytesPerCharacter * static_cast<std::size_t>(characters);
    return std::unique_ptr<char[]>(new (std::nothrow) char[bytes]) != nullptr;
}

bool isTyping(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    // Ctrl with a key is a command, unless it is AltGr, which sends both.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return !(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier);
}

} // namespace

LongTextEdits::LongTextEdits(QLineEdit* field, const QString& name)
    : QObject(field), field_(field), name_(name), base_(field->text()) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &LongTextEdits::textChanged);
    connect(field, &QLineEdit::textEdited, this, &LongTextEdits::textEdited);
}

LongTextEdits::Stretch LongTextEdits::selection() const {
    if (!field_->hasSelectedText())
        return {field_->cursorPosition(), field_->cursorPosition()};
    return {field_->selectionStart(), field_->selectionEnd()};
}

bool LongTextEdits::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_)
        return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Before the line edit starts or stops its cursor's blinking.
        updateCursor(event->type() == QEvent::FocusIn);
        return false;
    }
    if (field_->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
    case QEvent::InputMethod:
        lengthBefore_ = field_->text().size();
        selectedBefore_ = field_->selectionLength();
        break;
    default:
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu:
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection of the X11 kind where there is one, at the
        // cursor, which the press has put there.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection())
            return false;
        const QString text = clipboard->text(QClipboard::Selection);
        if (text.size() < kLongStretch)
            return false;
        field_->deselect();
        replace(selection(), text, pasteFailure(text.size()));
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString text = drop->mimeData()->text();
        if (drop->source() == field_ || text.size() < kLongStretch)
            return false; // a move within the field is the line edit's
        const qsizetype at = field_->cursorPositionAt(drop->position().toPoint());
        replace({at, at}, text, pasteFailure(text.size()));
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::InputMethod: {
        // A commit replaces the selection; a long one goes here first.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if ((!input->commitString().isEmpty() || input->replacementLength() != 0) &&
            isLong(selection()))
            removeSelection();
        return false;
    }
    default:
        return false;
    }
}

bool LongTextEdits::keyPress(QKeyEvent* event) {
    const Stretch selected = selection();
    if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection of the X11 kind, as in the line edit.
        const bool selectionMode = event->key() == Qt::Key_Insert &&
                                   event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        QClipboard* clipboard = QGuiApplication::clipboard();
        return pasteWhole(clipboard->text(selectionMode && clipboard->supportsSelection()
                                              ? QClipboard::Selection
                                              : QClipboard::Clipboard));
    }
    if (event->matches(QKeySequence::Undo)) {
        if (field_->isUndoAvailable() || !canUndo())
            return false;
        undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (field_->isRedoAvailable() || !canRedo())
            return false;
        redo();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (!isLong(selected))
            return false;
        copy(selected);
        removeSelection();
        return true;
    }
    if (event->matches(QKeySequence::DeleteEndOfLine) ||
        event->matches(QKeySequence::DeleteCompleteLine)) {
        // Both take their stretch to the clipboard, whatever is selected.
        const qsizetype end = field_->text().size();
        const Stretch stretch{
            event->matches(QKeySequence::DeleteEndOfLine) ? qsizetype(field_->cursorPosition()) : 0,
            end};
        if (!isLong(stretch))
            return false;
        copy(stretch);
        replace(stretch, QString(), changeFailure());
        return true;
    }
    const bool wordBack = event->matches(QKeySequence::DeleteStartOfWord);
    const bool wordOn = event->matches(QKeySequence::DeleteEndOfWord);
    if (wordBack || wordOn || event->matches(QKeySequence::Delete) ||
        event->key() == Qt::Key_Backspace) {
        if (selected.from == selected.to && (wordBack || wordOn)) {
            // The word goes, as the line edit marks it; it may be a long one.
            if (wordBack)
                field_->cursorWordBackward(true);
            else
                field_->cursorWordForward(true);
        }
        if (!isLong(selection()))
            return false; // the line edit removes what is marked
        removeSelection();
        return true;
    }
    // Typing over a long selection: the selection goes whole, the key is then the line edit's.
    if (isTyping(event) && isLong(selected))
        removeSelection();
    return false;
}

bool LongTextEdits::pasteWhole(const QString& text) {
    const Stretch selected = selection();
    // As the line edit does, the text is cut to the room its length limit leaves.
    const qsizetype room = std::max<qsizetype>(
        0, field_->maxLength() - (field_->text().size() - (selected.to - selected.from)));
    const QString pasted = text.size() > room ? text.left(room) : text;
    if (!isLong(selected) && pasted.size() < kLongStretch)
        return false;
    replace(selected, pasted, pasteFailure(pasted.size()));
    return true;
}

void LongTextEdits::removeSelection() {
    replace(selection(), QString(), changeFailure());
}

QString LongTextEdits::pasteFailure(qsizetype characters) const {
    return tr("Not enough memory to paste %1 characters into “%2”; the field is unchanged")
        .arg(QLocale().toString(characters), name_);
}

QString LongTextEdits::changeFailure() const {
    return tr("Not enough memory to change the text of “%1”; the field is unchanged").arg(name_);
}

void LongTextEdits::copy(Stretch stretch) const {
    if (field_->echoMode() == QLineEdit::Normal)
        QGuiApplication::clipboard()->setText(
            field_->text().mid(stretch.from, stretch.to - stretch.from));
}

void LongTextEdits::replace(Stretch stretch, const QString& inserted, const QString& failure) {
    const QString before = field_->text();
    QString after;
    try {
        after.reserve(before.size() - (stretch.to - stretch.from) + inserted.size());
        after.append(QStringView(before).left(stretch.from));
        after.append(inserted);
        after.append(QStringView(before).mid(stretch.to));
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(failure);
    }
    if (!roomFor(after.size()))
        throw OutOfMemory(failure);
    applying_ = true;
    field_->setText(after);
    field_->setCursorPosition(static_cast<int>(stretch.from + inserted.size()));
    field_->setModified(true);
    // An edit of the user's, as the line edit's own edits are.
    emit field_->textEdited(after);
    applying_ = false;
    stepBefore_ = before;
    stepAfter_ = after;
    hasStep_ = true;
    redoable_ = false;
    base_ = after;
    history_ = 0;
}

bool LongTextEdits::canUndo() const {
    return hasStep_ && !redoable_ && !field_->isUndoAvailable() && field_->text() == stepAfter_;
}

bool LongTextEdits::canRedo() const {
    return hasStep_ && redoable_ && !field_->isRedoAvailable() && field_->text() == stepBefore_;
}

void LongTextEdits::undo() {
    if (canUndo())
        showStep(stepBefore_, true);
}

void LongTextEdits::redo() {
    if (canRedo())
        showStep(stepAfter_, false);
}

void LongTextEdits::showStep(const QString& text, bool undone) {
    applying_ = true;
    field_->setText(text);
    applying_ = false;
    base_ = text;
    history_ = 0;
    redoable_ = undone;
}

void LongTextEdits::updateCursor(bool focused) {
    // A line edit draws its whole line for each blink of its cursor: a megabyte of text then
    // keeps half a core busy for as long as the field has the focus. Its cursor stays lit instead.
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool still = focused && field_->text().size() >= kLongStretch;
    if (still == stillCursor_)
        return;
    stillCursor_ = still;
    if (still) {
        flashTime_ = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else {
        hints->setCursorFlashTime(flashTime_);
    }
}

void LongTextEdits::textChanged() {
    updateCursor(field_->hasFocus());
    // A text set by the program drops the line edit's history, and with it what went before.
    if (!applying_ && !field_->isUndoAvailable() && !field_->isRedoAvailable()) {
        base_ = field_->text();
        history_ = 0;
    }
}

void LongTextEdits::textEdited() {
    if (applying_)
        return;
    // The line edit recorded a step for each character it removed and each it inserted.
    const qsizetype kept = lengthBefore_ - selectedBefore_;
    history_ += selectedBefore_ + std::abs(field_->text().size() - kept) + 1;
    if (history_ >= kLongStretch && !dropQueued_) {
        // Not inside the line edit's own signal.
        dropQueued_ = true;
        QMetaObject::invokeMethod(this, &LongTextEdits::dropHistory, Qt::QueuedConnection);
    }
}

void LongTextEdits::dropHistory() {
    dropQueued_ = false;
    if (history_ < kLongStretch)
        return;
    // What the history led from becomes the whole-text step.
    stepBefore_ = base_;
    stepAfter_ = field_->text();
    hasStep_ = true;
    redoable_ = false;
    setTextKeepingCursor(stepAfter_);
    base_ = stepAfter_;
    history_ = 0;
}

void LongTextEdits::setTextKeepingCursor(const QString& text) {
    const int cursor = field_->cursorPosition();
    const int start = field_->selectionStart();
    const int length = field_->selectionLength();
    const bool modified = field_->isModified();
    applying_ = true;
    field_->setText(text);
    if (length > 0) // the cursor at either end of the selection, as it was
        field_->setSelection(cursor == start ? start + length : start,
                             cursor == start ? -length : length);
    else
        field_->setCursorPosition(cursor);
    field_->setModified(modified);
    applying_ = false;
}

void LongTextEdits::showMenu(const QPoint& globalPos) {
    QMenu* menu = field_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The line edit's own actions, known by their texts (which Qt translates in the line edit's
    // context, before the shortcut), give way to ones that make long edits whole.
    const auto replaceAction = [menu](const char* text, bool enabled,
                                      const std::function<void()>& perform) {
        const QString wanted = QCoreApplication::translate("QLineEdit", text);
        const QList<QAction*> actions = menu->actions();
        const auto standard = std::find_if(actions.begin(), actions.end(), [&](QAction* a) {
            return a->text().section(QLatin1Char('\t'), 0, 0) == wanted;
        });
        if (standard == actions.end())
            return;
        auto* action = new QAction((*standard)->icon(), (*standard)->text(), menu);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, perform);
        menu->insertAction(*standard, action);
        menu->removeAction(*standard);
    };
    const bool editable = !field_->isReadOnly();
    const bool selected = field_->hasSelectedText();
    replaceAction("&Undo", editable && (field_->isUndoAvailable() || canUndo()), [this] {
        if (field_->isUndoAvailable())
            field_->undo();
        else
            undo();
    });
    replaceAction("&Redo", editable && (field_->isRedoAvailable() || canRedo()), [this] {
        if (field_->isRedoAvailable())
            field_->redo();
        else
            redo();
    });
    replaceAction("Cu&t", editable && selected && field_->echoMode() == QLineEdit::Normal, [this] {
        if (!isLong(selection()))
            return field_->cut();
        copy(selection());
        removeSelection();
    });
    replaceAction("&Paste", editable && !QGuiApplication::clipboard()->text().isEmpty(), [this] {
        if (!pasteWhole(QGuiApplication::clipboard()->text()))
            field_->paste();
    });
    replaceAction("Delete", editable && selected, [this] {
        if (isLong(selection()))
            removeSelection();
        else
            field_->del();
    });
    menu->popup(globalPos);
}
