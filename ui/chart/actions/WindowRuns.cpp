/*
 * Parents the object to its window, so that any widget inside can find it among the window's
 * direct children.
 */
#include "WindowRuns.h"

#include <QWidget>

WindowRuns::WindowRuns(QWidget* window) : QObject(window) {}

WindowRuns* WindowRuns::of(const QWidget* widget) {
    const QWidget* window = widget != nullptr ? widget->window() : nullptr;
    return window != nullptr ? window->findChild<WindowRuns*>(QString(), Qt::FindDirectChildrenOnly)
                             : nullptr;
}
