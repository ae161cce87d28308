// Watches for modal windows while a test drives the window: records each message box (icon,
// title, text, text format) and closes it, and cancels progress dialogs after a chosen delay.
// A test may act while a box or a dialog is up, as a user would, through the two hooks, or have a
// box that offers the `answer` button closed through it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

class ModalWatcher : public QObject {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QList<QAbstractButton*>::size_type buttons;
        Qt::TextFormat format;
    };

    // Called once for each box before it is closed, and for each progress dialog when first seen.
    std::function<void(QMessageBox*)> onBox;
    std::function<void(QProgressDialog*)> onProgress;
    // The button pressed on a box that has it (Discard on the question before a clear, say);
    // NoButton, or a box without it: the box is accepted.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;

    // cancelAfterMs < 0: progress dialogs are left alone.
    explicit ModalWatcher(int cancelAfterMs = -1) : cancelAfterMs_(cancelAfterMs) {
        connect(&timer_, &QTimer::timeout, this, &ModalWatcher::look);
        timer_.start(5);
    }

    const std::vector<Box>& boxes() const { return boxes_; }
    int progressDialogsSeen() const { return progressSeen_; }

private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // The program's error box shows a long message outside its label, and names
                // the message it shows.
                const QVariant message = box->property("message");
                boxes_.push_back({box->icon(), box->windowTitle(),
                                  message.isValid() ? message.toString() : box->text(),
                                  box->buttons().size(), box->textFormat()});
                if (onBox)
                    onBox(box);
                if (QAbstractButton* button = box->button(answer))
                    button->click();
                else
                    box->accept();
            } else if (auto* progress = qobject_cast<QProgressDialog*>(w);
                       progress && progress->isVisible() && !seen(progress)) {
                seen_.append(progress);
                ++progressSeen_;
                if (onProgress)
                    onProgress(progress);
                if (cancelAfterMs_ >= 0)
                    QTimer::singleShot(cancelAfterMs_, progress, &QProgressDialog::cancel);
            }
        }
    }

    // Held weakly, so that a later dialog at a freed one's address counts as new.
    bool seen(const QProgressDialog* progress) const {
        return std::any_of(
            seen_.begin(), seen_.end(),
            [progress](const QPointer<QProgressDialog>& p) { return p == progress; });
    }

    int cancelAfterMs_;
    QTimer timer_;
    std::vector<Box> boxes_;
    QList<QPointer<QProgressDialog>> seen_;
    int progressSeen_ = 0;
};
