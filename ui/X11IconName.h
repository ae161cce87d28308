// The icon name of a window in the X11 core protocol (WM_ICON_NAME), which Qt leaves unset: a
// taskbar or window manager that reads it labels the window's button or icon with it. Qt itself
// sets the newer _NET_WM_ICON_NAME from QWidget::windowIconText(). Does nothing on other platforms.
#pragma once

class QString;
class QWindow;

namespace x11 {

void setIconName(QWindow* window, const QString& name);

} // namespace x11
