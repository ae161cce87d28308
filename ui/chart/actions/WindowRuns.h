// What a chart's menu needs of the window its chart is in when that window keeps a record of the
// runs behind the charts' points: the Runs window, the run table, sessions, what clearing does to
// the runs, and the runs a chart shows for a picture's metadata. Such a window puts one among its
// children; a chart in a window without one offers only its own actions.
#pragma once

#include "ShownRuns.h"

#include <QObject>
#include <QString>
#include <optional>

class QWidget;
class TChart;

class WindowRuns : public QObject {
    Q_OBJECT
public:
    // A child of the window.
    explicit WindowRuns(QWidget* window);

    // The one of the widget's window, or null.
    static WindowRuns* of(const QWidget* widget);

    virtual void showRuns() = 0;
    // Each asks for a file, writes or reads it, and says what went wrong.
    virtual void exportRuns() = 0;
    virtual void saveSession() = 0;
    virtual void openSession() = 0;

    // A chart was cleared; all of them were, and the runs are numbered from 1 again.
    virtual void chartCleared(const TChart& chart) = 0;
    virtual void allChartsCleared() = 0;

    // The inputs of the runs whose points the chart holds, a run a line; empty when none.
    virtual QString runsShownIn(const TChart& chart) const = 0;
    // The phase whose points the chart holds, for its exported rows; nothing for a chart that no
    // run fills.
    virtual std::optional<chart::ShownRuns> shownRuns(const TChart& chart) const = 0;
};
