// The tooltip of a chart: shows the read-out text it is given and marks its point on the plot
// with a dot in the point's colour while the tooltip shows.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <optional>

class QCPItemTracer;
class QCustomPlot;

namespace chart {

class ChartStyle;

class ChartToolTip : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the plot, on whose first two axes it marks points.
    explicit ChartToolTip(QCustomPlot* plot);

    // Shows `text` at a global position, in the style's tooltip colours, and marks the point at
    // `coords` (in the axes' units) in `colour`.
    void show(const QString& text, const QPoint& globalPos, QPointF coords, const QColor& colour,
              const ChartStyle& style);
    void hide();

    // Where the marker stands while it shows, in the plot's pixels.
    std::optional<QPointF> markerPosition() const;

private:
    void followToolTip();

    QCustomPlot* plot_;
    QCPItemTracer* marker_;
    QTimer watch_;
};

} // namespace chart
