// The window's keys. The chart actions (Copy, Save, Print and the rest, with the standard key
// sequences where there is one) act on the chart under the mouse, or open a menu to choose one;
// those about the window's runs (the Runs window, sessions) need no chart. Quit closes the window
// as its close button does; Help lists the keys and the mouse's use.
// Shortcuts take no focus, so the Tab cycle of the window stays as it is.
#pragma once

#include "ChartMenu.h"

#include <QList>
#include <QObject>
#include <QString>

class QWidget;
class TChart;

class WindowShortcuts : public QObject {
    Q_OBJECT
public:
    // A child of the window, whose charts it serves.
    explicit WindowShortcuts(QWidget* window);

    // The chart the mouse pointer is over, if any.
    TChart* chartUnderMouse() const;
    // The charts of a window in the order of their names.
    static QList<TChart*> chartsOf(QWidget* window);

    static QKeySequence menuKey() { return QKeySequence(Qt::Key_Menu); }
    // The keys and the mouse's use, as rich text.
    static QString helpText();

private:
    void trigger(ChartMenu::Action action);
    void openChartMenu();
    // A menu of the window's charts by caption under a heading naming `what` is to be done;
    // choosing one calls `then` with it.
    void chooseChart(const QString& what, const std::function<void(TChart*)>& then);
    QPoint menuPosition() const;
    void showHelp();

    QWidget* window_;
};
