#include "X11Closes.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    free(reply);
    return atom;
}

// Whether `modal` keeps input, and so the close, from `window`.
bool blocks(const QWidget* modal, const QWidget* window) {
    if (modal == window)
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* parent = modal->parentWidget(); parent; parent = parent->parentWidget())
        if (parent->window() == window)
            return true;
    return false;
}

} // namespace

X11Closes::X11Closes() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    wmProtocols_ = internAtom(x11->connection(), "WM_PROTOCOLS");
    wmDeleteWindow_ = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Closes::~X11Closes() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Closes::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != wmProtocols_ ||
            client->data.data32[0] != wmDeleteWindow_)
            return false;
        QWidget* window = topLevelOf(client->window);
        const QWidget* modal = QApplication::activeModalWidget();
        if (window == nullptr || modal == nullptr || !blocks(modal, window))
            return false; // Qt delivers this one itself
        closeThroughDialogs(window);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        // Qt's own windows are gone from Qt before the server reports them destroyed; a window
        // Qt still holds was destroyed by someone else.
        if (QWidget* window = topLevelOf(destroyed->window))
            QTimer::singleShot(0, window, [window] {
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
                else
                    window->close();
            });
        return false;
    }
    default:
        return false;
    }
}

QWidget* X11Closes::topLevelOf(std::uint32_t window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QWindow* handle = widget->windowHandle();
        // winId() would create a native window for one that has none.
        if (handle != nullptr && handle->handle() != nullptr && handle->winId() == window)
            return widget;
    }
    return nullptr;
}

void X11Closes::closeThroughDialogs(QWidget* window) {
    // Innermost first: each dialog's own event loop returns once this event is handled.
    for (QWidget* modal = QApplication::activeModalWidget(); modal && blocks(modal, window);
         modal = QApplication::activeModalWidget()) {
        const QPointer<QWidget> was = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == was)
            return; // it refused to close, and keeps the window blocked
    }
    window->close();
}
