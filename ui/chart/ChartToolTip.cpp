/*
 * Ties Qt's tooltip to a tracer item on the plot. Showing places both and starts a timer, which
 * polls whether the tip is still up; once it is gone, the timer takes the same path as an explicit
 * hide, which stops the polling and removes the dot.
 */
#include "ChartToolTip.h"

#include "ChartStyle.h"

#include <QToolTip>
#include <qcustomplot.h>

namespace chart {

namespace {

constexpr double kMarkerSize = 7;
// The dot can outlast its tip by about this long.
constexpr int kWatchIntervalMs = 100;

} // namespace

ChartToolTip::ChartToolTip(QCustomPlot* plot)
    : QObject(plot), plot_(plot), marker_(new QCPItemTracer(plot)) {
    marker_->setStyle(QCPItemTracer::tsCircle);
    marker_->setSize(kMarkerSize);
    marker_->setSelectable(false);
    marker_->setVisible(false);
    marker_->position->setType(QCPItemPosition::ptPlotCoords);
    marker_->position->setAxes(plot->xAxis, plot->yAxis);
    // Qt hides a tooltip on its own (timeout, a click, leaving the widget); the marker follows.
    watch_.setInterval(kWatchIntervalMs);
    connect(&watch_, &QTimer::timeout, this, &ChartToolTip::followToolTip);
}

void ChartToolTip::show(const QString& text, const QPoint& globalPos, QPointF coords,
                        const QColor& colour, const ChartStyle& style) {
    // This palette is shared by the whole application's tooltips, so it is set again before each
    // showing.
    QPalette tipPalette = QToolTip::palette();
    tipPalette.setColor(QPalette::ToolTipBase, style.toolTipBackground());
    tipPalette.setColor(QPalette::ToolTipText, style.toolTipText());
    QToolTip::setPalette(tipPalette);

    marker_->setPen(style.pen(style.text()));
    marker_->setBrush(colour);
    marker_->position->setCoords(coords);
    marker_->setVisible(true);
    QToolTip::showText(globalPos, text, plot_);
    watch_.start();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartToolTip::hide() {
    QToolTip::hideText();
    watch_.stop();
    // Repeated calls cost no frame, as a replot is queued only if the dot was showing.
    if (marker_->visible()) {
        marker_->setVisible(false);
        plot_->replot(QCustomPlot::rpQueuedReplot);
    }
}

// Follows the axes' current ranges, so zooming or scrolling moves the result.
std::optional<QPointF> ChartToolTip::markerPosition() const {
    if (!marker_->visible())
        return std::nullopt;
    return marker_->position->pixelPosition();
}

void ChartToolTip::followToolTip() {
    if (!QToolTip::isVisible())
        hide();
}

} // namespace chart
