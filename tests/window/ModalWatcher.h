// Watches for modal windows while a test drives the window: records each message box (icon,
// title, text) and closes it, and cancels progress dialogs after a chosen delay.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <vector>

class ModalWatcher : public QObject {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QList<QAbstractButton*>::size_type buttons;
    };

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
                boxes_.push_back(
                    {box->icon(), box->windowTitle(), box->text(), box->buttons().size()});
                box->accept();
            } else if (auto* progress = qobject_cast<QProgressDialog*>(w);
                       progress && progress->isVisible() && cancelAfterMs_ >= 0) {
                if (!seen_.contains(progress)) {
                    seen_.append(progress);
                    ++progressSeen_;
                    QTimer::singleShot(cancelAfterMs_, progress, &QProgressDialog::cancel);
                }
            }
        }
    }

    int cancelAfterMs_;
    QTimer timer_;
    std::vector<Box> boxes_;
    QList<QProgressDialog*> seen_;
    int progressSeen_ = 0;
};
