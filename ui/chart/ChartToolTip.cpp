#include "ChartToolTip.h"

#include "ChartNumbers.h"
#include "ChartStyle.h"
#include "SeriesPlottable.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QToolTip>

namespace chart {

namespace {

// How close the mouse must come to a curve for its tooltip.
constexpr double kToolTipPixels = 6;
constexpr double kMarkerSize = 7;
constexpr int kWatchIntervalMs = 100;

} // namespace

ChartToolTip::ChartToolTip(TChart* chart)
    : QObject(chart), chart_(chart), marker_(new QCPItemTracer(chart)) {
    marker_->setStyle(QCPItemTracer::tsCircle);
    marker_->setSize(kMarkerSize);
    marker_->setSelectable(false);
    marker_->setVisible(false);
    marker_->position->setType(QCPItemPosition::ptPlotCoords);
    marker_->position->setAxes(chart->xAxis, chart->yAxis);
    // Qt hides a tooltip on its own (timeout, a click, leaving the widget); the marker follows.
    watch_.setInterval(kWatchIntervalMs);
    connect(&watch_, &QTimer::timeout, this, &ChartToolTip::followToolTip);
}

std::optional<ChartToolTip::Hit> ChartToolTip::hitAt(const QPoint& pos) const {
    std::optional<Hit> best;
    double bestDistance = 0;
    for (int s = 0; s < chart_->seriesCount(); ++s) {
        const TLineSeries* series = chart_->series(s);
        double distance = 0;
        if (const auto i = series->plottable()->pointNear(pos, kToolTipPixels, &distance)) {
            if (!best || distance < bestDistance) {
                best = Hit{series, *i};
                bestDistance = distance;
            }
        }
    }
    return best;
}

QString ChartToolTip::text(const Hit& hit) const {
    const QString step = numbers::valueText(hit.series->xValue(hit.index));
    const QString load = numbers::valueText(hit.series->yValue(hit.index));
    if (chart_->caption().isEmpty())
        return TChart::tr("%1\nStep %2\nLoad %3").arg(hit.series->name(), step, load);
    return TChart::tr("%1, %2\nStep %3\nLoad %4")
        .arg(chart_->caption(), hit.series->name(), step, load);
}

QString ChartToolTip::textAt(const QPoint& pos) const {
    const auto hit = hitAt(pos);
    return hit ? text(*hit) : QString();
}

bool ChartToolTip::showAt(const QPoint& pos, const QPoint& globalPos) {
    const auto hit = hitAt(pos);
    if (!hit) {
        hide();
        return false;
    }
    const ChartStyle style(chart_->palette(), chart_->devicePixelRatioF());
    QPalette tipPalette = QToolTip::palette();
    tipPalette.setColor(QPalette::ToolTipBase, style.toolTipBackground());
    tipPalette.setColor(QPalette::ToolTipText, style.toolTipText());
    QToolTip::setPalette(tipPalette);

    const QColor colour = ChartStyle::toQColor(hit->series->color(hit->index));
    marker_->setPen(style.pen(style.text()));
    marker_->setBrush(colour);
    marker_->position->setCoords(hit->series->xValue(hit->index), hit->series->yValue(hit->index));
    marker_->setVisible(true);
    QToolTip::showText(globalPos, text(*hit), chart_);
    watch_.start();
    chart_->replot(QCustomPlot::rpQueuedReplot);
    return true;
}

void ChartToolTip::hide() {
    QToolTip::hideText();
    watch_.stop();
    if (marker_->visible()) {
        marker_->setVisible(false);
        chart_->replot(QCustomPlot::rpQueuedReplot);
    }
}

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
