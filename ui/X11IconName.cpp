#include "X11IconName.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace x11 {

void setIconName(QWindow* window, const QString& name) {
    // The offscreen platform answers for X11 too, without a connection of its own.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || window == nullptr || QGuiApplication::platformName() != "xcb")
        return;
    xcb_connection_t* connection = x11->connection();
    if (connection == nullptr)
        return;
    // The text in UTF-8, as Qt writes the window's title (WM_NAME).
    static constexpr char kUtf8[] = "UTF8_STRING";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> utf8(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kUtf8 - 1, kUtf8),
                              nullptr),
        &std::free);
    if (!utf8)
        return;
    const QByteArray text = name.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), XCB_ATOM_WM_ICON_NAME,
                        utf8->atom, 8, static_cast<uint32_t>(text.size()), text.constData());
    xcb_flush(connection);
}

} // namespace x11
