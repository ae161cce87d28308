// Keeps the edits of a line edit's long texts from filling the memory. A line edit records an undo
// step for each character it inserts or removes and never gives that memory back: a paste of a
// megabyte over a megabyte costs it about 33 MB for good. Here an edit that inserts or removes a
// long stretch (a paste, a drop, Cut or Delete of a long selection, typing over one) replaces the
// whole text at once, and in place of the line edit's steps one whole-text step undoes and redoes
// it. The line edit's history of the other edits is dropped once it would hold a long stretch.
// Shorter edits are the line edit's own, and so is their Ctrl+Z. The field always keeps the whole
// text, and a paste the memory cannot take leaves the field as it was and says so.
#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QMenu;

class LongTextEdits : public QObject {
    Q_OBJECT
public:
    // Stretches of at least this many characters are long; so is a history that holds as many.
    static constexpr qsizetype kLongStretch = 32 * 1024;

    // Watches `field`, whose child it becomes; `name` is what messages call the field.
    LongTextEdits(QLineEdit* field, const QString& name);

    // What a failed change of the field says: its text stays as it was.
    QString changeFailure() const;

    // Whole-text undo and redo, where the line edit has no step of its own left.
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Stretch {
        qsizetype from;
        qsizetype to;
    };

    bool keyPress(QKeyEvent* event);
    // A paste made whole when it is long; false for one the line edit makes itself.
    bool pasteWhole(const QString& text);
    // Replaces the stretch of the text by `inserted`, whole, as one step; the cursor goes after
    // it. Throws OutOfMemory with `failure` when the memory cannot take the new text.
    void replace(Stretch stretch, const QString& inserted, const QString& failure);
    void removeSelection();
    void copy(Stretch stretch) const;
    Stretch selection() const;
    static bool isLong(Stretch stretch) { return stretch.to - stretch.from >= kLongStretch; }
    QString pasteFailure(qsizetype characters) const;
    void showMenu(const QPoint& globalPos);
    // The text set anew, so that the line edit's history is dropped; the cursor and the
    // selection stay.
    void setTextKeepingCursor(const QString& text);
    // The text before or after the whole-text step, which can then be redone or undone.
    void showStep(const QString& text, bool undone);
    void textChanged();
    void textEdited();
    void dropHistory();
    void updateCursor(bool focused);

    QLineEdit* field_;
    QString name_;
    // The whole-text step: the text before the last whole edit and after it.
    QString stepBefore_;
    QString stepAfter_;
    bool hasStep_ = false;
    bool redoable_ = false;
    // The text when the line edit's history was last empty, and about how many characters that
    // history holds since.
    QString base_;
    qsizetype history_ = 0;
    // The text's length and the selection's before the event now being handled.
    qsizetype lengthBefore_ = 0;
    qsizetype selectedBefore_ = 0;
    bool applying_ = false;
    bool dropQueued_ = false;
    // While the field has the focus and a long text, its cursor does not blink: the application's
    // flash time before that.
    bool stillCursor_ = false;
    int flashTime_ = 0;
};
