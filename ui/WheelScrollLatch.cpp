#include "WheelScrollLatch.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

WheelScrollLatch::WheelScrollLatch(QAbstractScrollArea* area, const QList<QWidget*>& children)
    : QObject(area), area_(area) {
    area_->viewport()->installEventFilter(this);
    for (QWidget* child : children)
        child->installEventFilter(this);
}

bool WheelScrollLatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return false;
    if (watched == area_->viewport()) {
        sinceScroll_.start();
        return false;
    }
    if (!sinceScroll_.isValid() || sinceScroll_.elapsed() > kTurnPauseMs)
        return false;
    // The area scrolls by the notch alone, wherever the pointer is: the scroll bars read no
    // position from it.
    QCoreApplication::sendEvent(area_->viewport(), event);
    return true;
}
