// Closes that Qt on X11 would lose. The window manager's close of a window a modal dialog blocks
// (Qt drops it) closes the dialogs in the way, cancelling what they were asked for, and then the
// window. A top-level window that another X client destroyed is closed as a close would, so that
// the program does not run on without it. Inert on other platforms.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>

class QWidget;

class X11Closes : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application, which must exist; removes itself when it goes.
    X11Closes();
    ~X11Closes() override;
    X11Closes(const X11Closes&) = delete;
    X11Closes& operator=(const X11Closes&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static QWidget* topLevelOf(std::uint32_t window);
    void closeThroughDialogs(QWidget* window);

    std::uint32_t wmProtocols_ = 0;
    std::uint32_t wmDeleteWindow_ = 0;
};
