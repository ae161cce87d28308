// The tooltip of a chart: names the chart and the series of the nearest point on a curve, gives
// its step and load in the locale's format, and marks the point while the tooltip shows.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <optional>

class QCPItemTracer;
class TChart;
class TLineSeries;

namespace chart {

class ChartToolTip : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the chart.
    explicit ChartToolTip(TChart* chart);

    struct Hit {
        const TLineSeries* series;
        std::size_t index;
    };
    // The point a tooltip at `pos` is about: the nearest point of the curve passing nearest.
    std::optional<Hit> hitAt(const QPoint& pos) const;
    QString textAt(const QPoint& pos) const;

    // Shows the tooltip and the marker for `pos` and returns true, or hides both when no curve
    // is near.
    bool showAt(const QPoint& pos, const QPoint& globalPos);
    void hide();

    // Where the marker stands while it shows, in the chart's coordinates.
    std::optional<QPointF> markerPosition() const;

private:
    QString text(const Hit& hit) const;
    void followToolTip();

    TChart* chart_;
    QCPItemTracer* marker_;
    QTimer watch_;
};

} // namespace chart
