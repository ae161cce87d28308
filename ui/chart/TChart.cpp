#include "TChart.h"

#include "ChartAccessible.h"
#include "ChartLegend.h"
#include "ChartNumbers.h"
#include "ChartTicker.h"
#include "ChartTitle.h"
#include "ChartToolTip.h"
#include "LegendRowItem.h"
#include "OpaquePaintBuffer.h"
#include "SeriesPlottable.h"
#include "TLineSeries.h"
#include "ZoomBand.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Drags shorter than this in both directions are taken for a click.
constexpr int kMinDragPixels = 3;
// One wheel notch shrinks (or, turned back, widens) both ranges by this factor.
constexpr double kWheelZoomFactor = 0.85;
// Keeps the legend's frame off the chart's right and bottom edges.
const QMargins kLegendMargins(0, 0, 4, 4);

using chart::numbers::valueText;

} // namespace

TChart::TChart(QWidget* parent)
    : QCustomPlot(parent), plotArea_(axisRect()), title_(new chart::ChartTitle(this)),
      toolTip_(new chart::ChartToolTip(this)) {
    chart::ChartAccessible::install();
    setFocusPolicy(Qt::NoFocus);
    // The chart library keeps every mouse event from its parent; the chart passes on only what
    // it does not take (a wheel that is not for zooming).
    setAttribute(Qt::WA_NoMousePropagation, false);
    // The right button scrolls by dragging and opens the menu on a plain click (menuRequested),
    // so the platform's menu-on-press must neither show here nor pass to the window.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAutoAddPlottableToLegend(false);
    // The back wall: white, but not filled, so the chart's own background shows through.
    axisRect()->setBackground(QBrush(Qt::white, Qt::NoBrush));

    // The top and right axes stay hidden; without ticks of their own they cost no layout.
    for (QCPAxis* hidden : {xAxis2, yAxis2}) {
        hidden->setTicks(false);
        hidden->setTickLabels(false);
        hidden->grid()->setVisible(false);
    }

    title_->setText(QStringLiteral("TChart"));
    title_->setFont(font());
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, title_);

    // The legend stands in a column of its own at the right of the plot area, top-aligned; the
    // chart's own legend takes the place of the library's, which would sit inside the plot area.
    side_ = new QCPLayoutGrid;
    plotLayout()->addElement(1, 1, side_);
    axisRect()->insetLayout()->take(legend);
    std::unique_ptr<QCPLegend> replaced(legend);
    legend_ = new chart::ChartLegend;
    side_->addElement(0, 0, legend_);
    legend = legend_;
    replaced.reset();
    legend->setLayer(QStringLiteral("legend"));
    side_->addElement(1, 0, new QCPLayoutElement(this));
    side_->setRowStretchFactor(0, 0.001);
    side_->setMargins(kLegendMargins);
    plotLayout()->setColumnStretchFactor(1, 0.001);
    legend->setVisible(true);
    legend->setFont(font());
    legend->setIconSize(16, 8);
    legend->setIconTextPadding(4);
    legend->setMargins(QMargins(3, 2, 3, 2));

    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabelFont(font());
        axis->setTicker(QSharedPointer<chart::ChartTicker>::create(axis));
        // Labels are drawn as the ticker writes them, without the library's own power form.
        axis->setNumberFormat(QStringLiteral("g"));
    }

    // Before the style, which colours the band.
    setSelectionRect(new chart::ZoomBand(this));
    selectionRect()->setLayer(QStringLiteral("overlay"));
    applyStyle();

    // One paint buffer for everything: a second one for the zoom band alone would be cleared and
    // blended over the chart on every frame, to spare a redraw only while the band is dragged.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    setSelectionRectMode(QCP::srmCustom);
    connect(selectionRect(), &QCPSelectionRect::accepted, this, &TChart::finishDrag);
    connect(this, &QCustomPlot::beforeReplot, this, &TChart::prepareReplot);
    connect(this, &QCustomPlot::afterLayout, this, &TChart::settleLayout);
}

TChart::~TChart() {
    for (auto it = series_.rbegin(); it != series_.rend(); ++it)
        delete *it;
}

QString TChart::titleText() const {
    return title_->text();
}

void TChart::setTitleText(const QString& text) {
    title_->setText(text);
    requestReplot();
}

QString TChart::caption() const {
    return caption_.isEmpty() ? objectName() : caption_;
}

QString TChart::usageHint() {
    return tr("Left drag: zoom in (up or left: show everything)\n"
              "Right drag: scroll\n"
              "Wheel: zoom around the mouse\n"
              "Double click: show everything\n"
              "Right click: the chart's menu");
}

void TChart::adopt(TLineSeries* series) {
    series_.push_back(series);
    seriesChanged();
}

void TChart::seriesChanged() {
    requestReplot();
}

void TChart::requestReplot() {
    // The library's own queued replot looks its slot up by name on every call. A frame asked for
    // many times before the event loop runs is drawn once, and not again when an immediate
    // replot has drawn it meanwhile.
    if (replotRequested_)
        return;
    replotRequested_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (replotRequested_)
                replot();
        },
        Qt::QueuedConnection);
}

void TChart::prepareReplot() {
    replotRequested_ = false;
    applyStyle();
    preparePaintBuffer();
    if (autoRange_)
        fitAxes();
    Shown now{{}, legendRowsThatFit(), QLocale()};
    for (const TLineSeries* s : series_)
        now.revisions.emplace_back(s, s->data().revision());
    if (now != shown_) {
        updateLegend(now.legendRows);
        // A screen reader caches what it read; tell it when the summary of the points has
        // changed. Without one, nobody reads it (it is written afresh whenever asked for).
        if (QAccessible::isActive()) {
            const QString description = chart::ChartAccessible::describe(*this);
            if (description != description_) {
                description_ = description;
                QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&changed);
            }
        }
        shown_ = std::move(now);
    }
    tickedArea_ = plotArea_->rect();
}

void TChart::settleLayout() {
    // The axes make their ticks for the plot area of the layout before, and the labels, the
    // legend's rows or a new size may change that area; once it has changed, one more layout
    // spaces the labels for the area the plot ends up with.
    if (!tickedArea_)
        return;
    const QRect ticked = *tickedArea_;
    tickedArea_.reset();
    if (plotArea_->rect() != ticked)
        updateLayout();
}

void TChart::applyStyle() {
    // Most frames keep the palette and the scale; the colours are worked out only when either
    // changes.
    const qint64 paletteKey = palette().cacheKey();
    if (style_ && paletteKey == stylePalette_ && devicePixelRatioF() == styleRatio_)
        return;
    stylePalette_ = paletteKey;
    styleRatio_ = devicePixelRatioF();
    chart::ChartStyle style(palette(), devicePixelRatioF());
    if (style_ == style)
        return;
    style.applyTo(*this, *title_);
    title_->setBackdrop(style.background());
    style_ = style;
}

chart::OpaquePaintBuffer* TChart::opaqueBuffer() const {
    return mPaintBuffers.isEmpty()
               ? nullptr
               : dynamic_cast<chart::OpaquePaintBuffer*>(mPaintBuffers[0].data());
}

void TChart::preparePaintBuffer() {
    chart::OpaquePaintBuffer* buffer = opaqueBuffer();
    if (buffer == nullptr) {
        auto own = QSharedPointer<chart::OpaquePaintBuffer>::create(viewport().size(),
                                                                    bufferDevicePixelRatio());
        buffer = own.data();
        if (mPaintBuffers.isEmpty())
            mPaintBuffers.append(own);
        else
            mPaintBuffers[0] = own;
    }
    buffer->setBackground(style_->background());
}

void TChart::fitAxes() {
    // The series draw on these two axes alone; the library's rescaleAxes() would gather every
    // axis of every axis rect first, on each frame of the automatic range.
    xAxis->rescale();
    yAxis->rescale();
}

void TChart::clear() {
    for (TLineSeries* s : series_)
        s->clear();
    restoreAutoRange();
}

void TChart::restoreAutoRange() {
    autoRange_ = true;
    fitAxes();
    requestReplot();
}

int TChart::legendRowsThatFit() const {
    const QCPLayoutGrid* layout = plotLayout();
    const int available =
        height() - layout->margins().top() - layout->margins().bottom() -
        static_cast<const QCPLayoutElement*>(title_)->minimumOuterSizeHint().height() -
        layout->rowSpacing() - legend->margins().top() - legend->margins().bottom();
    const int row = chart::LegendRowItem::rowHeight(legend) + legend->rowSpacing();
    return std::max(0, (available + legend->rowSpacing()) / std::max(1, row));
}

void TChart::updateLegend(int fit) {
    QList<chart::LegendRow> rows;
    if (series_.size() >= 2) {
        for (const TLineSeries* s : series_) {
            if (rows.size() >= fit)
                break;
            rows.append({s->name(), s->seriesColor()});
        }
    } else if (series_.size() == 1) {
        const TLineSeries* s = series_.front();
        const std::size_t shown = std::min(s->count(), static_cast<std::size_t>(fit));
        // Points appended after the last leave the first ones as they were: the rows stay.
        const PointRows made{s, s->data().rewriteRevision(), shown, QLocale()};
        if (made == pointRows_)
            return;
        pointRows_ = made;
        for (std::size_t i = 0; i < shown; ++i) {
            QString text = valueText(s->yValue(i));
            const QString label = s->label(i);
            if (!label.isEmpty())
                text += QLatin1Char(' ') + label;
            rows.append({text, s->color(i)});
        }
    }
    if (series_.size() != 1)
        pointRows_.reset();
    // An empty legend would still draw its frame, so it is hidden until it has a row.
    legend->setVisible(!rows.isEmpty());
    legend_->setRows(rows);
}

QList<chart::LegendRow> TChart::legendRows() const {
    return legend_->rows();
}

QString TChart::toolTipAt(const QPoint& pos) const {
    return toolTip_->textAt(pos);
}

bool TChart::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!toolTip_->showAt(help->pos(), help->globalPos()) && !hintShown_ &&
            plotArea_->rect().contains(help->pos())) {
            hintShown_ = true;
            QToolTip::showText(help->globalPos(), usageHint(), this);
        }
        return true;
    }
    case QEvent::Leave:
        toolTip_->hide();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        applyStyle();
        requestReplot();
        break;
    case QEvent::FontChange:
        // A chart made before it joins its window (in a scroll area's page) gets its font then.
        title_->setFont(font());
        legend->setFont(font());
        for (QCPAxis* axis : {xAxis, yAxis})
            axis->setTickLabelFont(font());
        requestReplot();
        break;
    default:
        break;
    }
    return QCustomPlot::event(event);
}

void TChart::mousePressEvent(QMouseEvent* event) {
    // Right drags scroll; the chart library only drags with the left button, which zooms here.
    if (event->button() == Qt::RightButton) {
        panning_ = true;
        panMoved_ = false;
        panStart_ = event->pos();
        panKeys_ = xAxis->range();
        panValues_ = yAxis->range();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    dragStart_ = event->pos();
    QCustomPlot::mousePressEvent(event);
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        panTo(event->pos());
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_ && event->button() == Qt::RightButton) {
        panTo(event->pos());
        panning_ = false;
        if (!panMoved_)
            emit menuRequested(event->globalPosition().toPoint());
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        restoreAutoRange();
        event->accept();
        return;
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

void TChart::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    // A sideways wheel, and Shift+wheel, go on to the window around the chart: a form that does
    // not fit scrolls with them.
    if (notches == 0 || event->modifiers().testFlag(Qt::ShiftModifier)) {
        event->ignore();
        return;
    }
    const double factor = std::pow(kWheelZoomFactor, notches);
    const QPointF at = event->position();
    xAxis->scaleRange(factor, xAxis->pixelToCoord(at.x()));
    yAxis->scaleRange(factor, yAxis->pixelToCoord(at.y()));
    autoRange_ = false;
    requestReplot();
    event->accept();
}

void TChart::paintEvent(QPaintEvent* event) {
    if (opaqueBuffer() == nullptr) {
        QCustomPlot::paintEvent(event);
        if (!autoRange_) {
            QPainter painter(this);
            drawZoomedMark(painter);
        }
        return;
    }
    // The lowest buffer holds the background too and covers the whole chart.
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : std::as_const(mPaintBuffers))
        buffer->draw(&painter);
    if (!autoRange_)
        drawZoomedMark(painter);
}

void TChart::drawZoomedMark(QPainter& painter) {
    // A quiet word in the plot's corner, drawn on the screen only, never into an export.
    if (zoomedMark_.text().isEmpty()) {
        zoomedMark_.setText(tr("zoomed"));
        zoomedMark_.setTextFormat(Qt::PlainText);
    }
    // Smaller than the chart's font; worked out, and the word laid out, only when that changes,
    // where drawing text would lay it out on every frame.
    if (zoomedFor_ != font()) {
        zoomedFor_ = font();
        zoomedFont_ = font();
        zoomedFont_.setPointSizeF(zoomedFont_.pointSizeF() * 0.85);
        zoomedMark_.prepare(QTransform(), zoomedFont_);
    }
    painter.setFont(zoomedFont_);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = plotArea_->rect().adjusted(4, 2, -4, -2);
    painter.drawStaticText(
        QPointF(area.left() + area.width() - zoomedMark_.size().width(), area.top()), zoomedMark_);
}

void TChart::panTo(const QPoint& pos) {
    // A right click that moves a pixel or two is still a click: scrolling starts past that.
    if (!panMoved_) {
        const QPoint moved = pos - panStart_;
        if (std::abs(moved.x()) < kMinDragPixels && std::abs(moved.y()) < kMinDragPixels)
            return;
        panMoved_ = true;
    }
    // Measured against the ranges at the press, so that the data follows the mouse exactly.
    xAxis->setRange(panKeys_);
    yAxis->setRange(panValues_);
    const double dx = xAxis->pixelToCoord(panStart_.x()) - xAxis->pixelToCoord(pos.x());
    const double dy = yAxis->pixelToCoord(panStart_.y()) - yAxis->pixelToCoord(pos.y());
    xAxis->setRange(panKeys_ + dx);
    yAxis->setRange(panValues_ + dy);
    autoRange_ = false;
    requestReplot();
}

void TChart::finishDrag(const QRect& rect, QMouseEvent* event) {
    Q_UNUSED(rect)
    const QPoint end = event->pos();
    const int dx = end.x() - dragStart_.x();
    const int dy = end.y() - dragStart_.y();
    if (dx >= kMinDragPixels && dy >= kMinDragPixels) {
        xAxis->setRange(xAxis->pixelToCoord(dragStart_.x()), xAxis->pixelToCoord(end.x()));
        yAxis->setRange(yAxis->pixelToCoord(end.y()), yAxis->pixelToCoord(dragStart_.y()));
        autoRange_ = false;
        requestReplot();
    } else if (dx <= -kMinDragPixels || dy <= -kMinDragPixels) {
        restoreAutoRange();
    }
}
