// While it lives, user input to every window but the progress dialog is dropped, as a modal
// dialog would drop it, yet the window manager's close request still reaches the main window
// (Qt drops that too for a window a modal dialog blocks) and so do the quit and close keys.
#pragma once

#include <QObject>

class QWidget;

class RunInputGuard : public QObject {
public:
    // `open` is the window that keeps its input: the progress dialog.
    explicit RunInputGuard(const QWidget* open);
    ~RunInputGuard() override;
    RunInputGuard(const RunInputGuard&) = delete;
    RunInputGuard& operator=(const RunInputGuard&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    const QWidget* open_;
};
