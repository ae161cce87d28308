/*
 * Filters events for the whole application and drops user input unless it is meant for the window
 * open_. Events that are not input, close requests among them, pass untouched. A shortcut is
 * judged by its key, as it may arrive at an action rather than a widget; other input is judged by
 * its receiver.
 */
#include "RunInputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool endsTheProgram(const QKeySequence& key) {
    return QKeySequence::keyBindings(QKeySequence::Quit).contains(key) ||
           QKeySequence::keyBindings(QKeySequence::Close).contains(key);
}

} // namespace

RunInputGuard::RunInputGuard(const QWidget* open) : open_(open) {
    QCoreApplication::instance()->installEventFilter(this);
}

RunInputGuard::~RunInputGuard() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool RunInputGuard::eventFilter(QObject* receiver, QEvent* event) {
    const bool shortcut = event->type() == QEvent::Shortcut;
    if (!shortcut && !isUserInput(event->type()))
        return false;
    if (receiver->isWidgetType() && static_cast<const QWidget*>(receiver)->window() == open_)
        return false;
    if (shortcut) // an action's shortcut, or a button's of another window
        return !endsTheProgram(static_cast<QShortcutEvent*>(event)->key());
    // Input that arrives at a non-widget, such as the native window object, passes: Qt hands it on
    // to a widget, where the window can be compared with open_.
    return receiver->isWidgetType();
}
