// Keeps a turn of the wheel with the scroll area it began scrolling. The page moves under a still
// pointer as it scrolls, and a chart that comes under the pointer would take the rest of the turn
// to zoom; within a moment of the last notch that scrolled, a notch over such a child scrolls the
// area instead. A pause ends the turn, and the wheel over a chart zooms it again.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

class QAbstractScrollArea;
class QWidget;

class WheelScrollLatch : public QObject {
    Q_OBJECT
public:
    // The longest pause between two notches of one turn.
    static constexpr int kTurnPauseMs = 500;

    // Watches the area and the children that take the wheel themselves; a child of the area.
    WheelScrollLatch(QAbstractScrollArea* area, const QList<QWidget*>& children);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* area_;
    QElapsedTimer sinceScroll_; // since the last notch the area took; invalid before any
};
