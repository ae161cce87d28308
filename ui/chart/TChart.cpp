#include "TChart.h"

#include "AutomaticRange.h"
#include "AxisMappingOf.h"
#include "ChartAccessible.h"
#include "ChartLegend.h"
#include "ChartNumbers.h"
#include "ChartTicker.h"
#include "ChartTitle.h"
#include "ChartToolTip.h"
#include "FrameThreads.h"
#include "LegendRowItem.h"
#include "NearestPoint.h"
#include "OpaquePaintBuffer.h"
#include "SeriesPlottable.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <future>
#include <system_error>

namespace {

using chart::FrameInputs;
using chart::numbers::valueText;

// Drags shorter than this in both directions are taken for a click.
constexpr int kMinDragPixels = 3;
// One wheel notch shrinks (or, turned back, widens) both ranges by this factor.
constexpr double kWheelZoomFactor = 0.85;
// Keeps the legend's frame off the chart's right and bottom edges.
const QMargins kLegendMargins(0, 0, 4, 4);
// How close the mouse must come to a curve for its tooltip.
constexpr double kToolTipPixels = 6;

// What a screen reader gets for a chart: its caption and its description, asked for when needed.
QAccessibleInterface* accessibleChart(const QString& className, QObject* object) {
    if (className != QLatin1String("TChart") || object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* chart = static_cast<TChart*>(object);
    return new chart::ChartAccessible(
        chart, [chart] { return chart->caption(); }, [chart] { return chart->description(); });
}

// Merges the waiting run of each item: the first on this thread, the others at once on threads of
// their own, as the items are independent and a merge moves the points after the run's place.
// Each then makes the summary of the points that moved again on the frame threads, one item's at
// a time, as a merge cannot share out its pass among threads that are busy with the others.
template <class T, class Settle> void settleAtOnce(const std::vector<T*>& items, Settle settle) {
    chart::FrameThreads& threads = chart::FrameThreads::shared();
    if (threads.count() < 2) {
        // Under an address-space limit there are no threads to spare.
        for (T* item : items)
            settle(item, chart::Spread{});
        return;
    }
    const chart::Spread spread = threads.spread();
    std::vector<std::future<void>> others;
    others.reserve(items.size());
    std::vector<T*> here(items.begin(), items.begin() + (items.empty() ? 0 : 1));
    for (std::size_t k = 1; k < items.size(); ++k) {
        try {
            others.push_back(std::async(
                std::launch::async, [&settle, &spread, item = items[k]] { settle(item, spread); }));
        } catch (const std::system_error&) {
            // No thread to be had: this one merges it too.
            here.push_back(items[k]);
        }
    }
    std::exception_ptr failed;
    try {
        for (T* item : here)
            settle(item, spread);
    } catch (...) {
        failed = std::current_exception();
    }
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace

TChart::TChart(QWidget* parent)
    : QCustomPlot(parent), plotArea_(axisRect()), title_(new chart::ChartTitle(this)),
      toolTip_(new chart::ChartToolTip(this)) {
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    Q_UNUSED(accessible)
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
    legend->setIconSize(16, 8);
    legend->setIconTextPadding(4);
    legend->setMargins(QMargins(3, 2, 3, 2));

    keyTicker_ = QSharedPointer<chart::ChartTicker>::create(xAxis);
    valueTicker_ = QSharedPointer<chart::ChartTicker>::create(yAxis);
    xAxis->setTicker(keyTicker_);
    yAxis->setTicker(valueTicker_);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        // Labels are drawn as the ticker writes them, without the library's own power form.
        axis->setNumberFormat(QStringLiteral("g"));
    }
    applyFont();

    // The zoom band, before the style, which colours it.
    selectionRect()->setLayer(QStringLiteral("overlay"));
    applyStyle(FrameInputs::Everything);

    // One paint buffer for everything: a second one for the zoom band alone would be cleared and
    // blended over the chart on every frame, to spare a redraw only while the band is dragged.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    setSelectionRectMode(QCP::srmCustom);
    connect(selectionRect(), &QCPSelectionRect::accepted, this, &TChart::finishDrag);
    connect(this, &QCustomPlot::beforeReplot, this, &TChart::prepareReplot);
    connect(this, &QCustomPlot::afterLayout, this, &TChart::settleLayout);
}

TChart::~TChart() {
    // The plottables draw from the series' points: they go first.
    for (chart::SeriesPlottable* plottable : plottables_)
        removePlottable(plottable);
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

void TChart::adopt(TLineSeries& series) {
    series_.reserve(series_.size() + 1);
    plottables_.reserve(plottables_.size() + 1);
    // The plot owns the plottable from here on.
    auto* plottable = new chart::SeriesPlottable(xAxis, yAxis, series.data(), frame_);
    plottable->setName(series.name());
    plottable->setPen(QPen(chart::ChartStyle::toQColor(series.seriesColor())));
    if (style_)
        plottable->setFadeTo(style_->background());
    plottable->setRunsApart(runsApart_);
    if (!plottables_.empty()) {
        plottable->setEmphasis(plottables_.front()->emphasis());
        plottable->setHidden(plottables_.front()->hidden());
    }
    plottables_.push_back(plottable);
    series_.emplace_back(&series);
    requestReplot();
}

void TChart::seriesChanged(const TLineSeries& series) {
    Q_UNUSED(series)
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

FrameInputs TChart::frameInputs() const {
    FrameInputs inputs;
    inputs.series.reserve(series_.size());
    for (const auto& s : series_)
        inputs.series.push_back({s->data().revision(), s->data().rewriteRevision(), s->count()});
    inputs.locale = QLocale();
    inputs.palette = palette().cacheKey();
    inputs.pixelRatio = devicePixelRatioF();
    inputs.font = font();
    inputs.plotArea = plotArea_->rect();
    inputs.keyScale = keyScale_;
    inputs.valueScale = valueScale_;
    inputs.legendRoom = legendRowsThatFit();
    return inputs;
}

void TChart::prepareReplot() {
    replotRequested_ = false;
    // 1. Runs that arrived among the points take their places.
    std::vector<TLineSeries*> unsettled;
    for (const auto& s : series_)
        if (!s->data().settled())
            unsettled.push_back(s.get());
    settleAtOnce(unsettled, [](TLineSeries* s, const chart::Spread& spread) { s->settle(spread); });
    // The lines drawn take those points in; while runs are hidden, the line of the runs shown
    // merges the run once more, at once for the series that draw one.
    std::vector<chart::SeriesPlottable*> lines;
    for (chart::SeriesPlottable* plottable : plottables_) {
        if (!plottable->realVisibility())
            continue;
        plottable->gatherLines();
        if (!plottable->linesSettled())
            lines.push_back(plottable);
    }
    settleAtOnce(lines, [](chart::SeriesPlottable* p, const chart::Spread& spread) {
        p->settleLines(spread);
    });
    // 2. The axes follow the points, which decides their scales.
    if (autoRange_)
        fitAxes();
    // 3. What this frame is drawn from, and what of it changed since the last.
    FrameInputs now = frameInputs();
    unsigned changes = now.changesFrom(framed_ ? &frame_ : nullptr);
    frame_ = std::move(now);
    framed_ = true;
    // 4. What depends on the inputs that changed.
    applyStyle(changes);
    preparePaintBuffer();
    if (changes & FrameInputs::Font) {
        applyFont();
        // The title and the legend's rows take another height in another font.
        const int room = legendRowsThatFit();
        if (room != frame_.legendRoom)
            changes |= FrameInputs::LegendRoom;
        frame_.legendRoom = room;
    }
    if (changes & (FrameInputs::Locale | FrameInputs::Font | FrameInputs::Scales)) {
        keyTicker_->setScale(frame_.keyScale);
        valueTicker_->setScale(frame_.valueScale);
    }
    if (changes & (FrameInputs::Points | FrameInputs::Locale | FrameInputs::LegendRoom))
        updateLegend(changes);
    if (changes & (FrameInputs::Points | FrameInputs::Locale))
        updateDescription();
    // 5. The layout that follows is checked against the plot area the axes tick for.
    layoutToCheck_ = true;
}

void TChart::settleLayout() {
    // The axes make their ticks for the plot area of the layout before, and the labels, the
    // legend's rows or a new size may change that area; once it has changed, one more layout
    // spaces the labels for the area the plot ends up with.
    if (layoutToCheck_) {
        layoutToCheck_ = false;
        if (plotArea_->rect() != frame_.plotArea)
            updateLayout();
    }
    mapping_ = chart::mappingOf(*xAxis, frame_.keyScale, *yAxis, frame_.valueScale);
}

void TChart::applyStyle(unsigned changes) {
    // Most frames keep the palette and the scale; the colours are worked out only when either
    // changes.
    if (style_ && !(changes & (FrameInputs::Palette | FrameInputs::PixelRatio)))
        return;
    chart::ChartStyle style(palette(), devicePixelRatioF());
    if (style_ == style)
        return;
    style.applyTo(*this, *title_);
    for (chart::SeriesPlottable* plottable : plottables_)
        plottable->setFadeTo(style.background());
    title_->setBackdrop(style.background());
    title_->styleChanged();
    legend_->setStyle(style);
    style_ = style;
}

void TChart::applyFont() {
    title_->setFont(font());
    legend_->setFont(font());
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->setTickLabelFont(font());
    // The 'zoomed' mark: smaller than the chart's font, laid out once for it, where drawing text
    // would lay it out on every frame.
    zoomedFont_ = font();
    zoomedFont_.setPointSizeF(zoomedFont_.pointSizeF() * 0.85);
    zoomedMark_.setText(tr("zoomed"));
    zoomedMark_.setTextFormat(Qt::PlainText);
    zoomedMark_.prepare(QTransform(), zoomedFont_);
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
    std::optional<chart::ValueRange> keys;
    for (const auto& s : series_)
        keys = chart::united(keys, s->data().xRange());
    keyScale_ = fitAxis(*xAxis, chart::AxisKind::Linear, keys);
    fitValueAxis();
}

void TChart::fitValueAxis() {
    std::optional<chart::ValueRange> values;
    const bool logarithmic = valueScale_.logarithmic();
    for (const auto& s : series_)
        values =
            chart::united(values, logarithmic ? s->data().positiveYRange() : s->data().yRange());
    valueScale_ = fitAxis(*yAxis, valueScale_.kind(), values);
}

chart::AxisScale TChart::fitAxis(QCPAxis& axis, chart::AxisKind kind,
                                 std::optional<chart::ValueRange> values) {
    // The series draw on these two axes alone; the library's rescale would gather every
    // plottable of the axis, and could not give a lone value, or one beyond its limits, a range.
    const chart::ValueRange shown = chart::automaticRange(values, kind);
    const chart::AxisScale scale = kind == chart::AxisKind::Logarithmic
                                       ? chart::AxisScale::logarithmicFrom(shown.lower)
                                       : chart::AxisScale::linearFor(shown.lower, shown.upper);
    axis.setRange(scale.toUnits(shown.lower), scale.toUnits(shown.upper));
    return scale;
}

void TChart::setLogarithmicLoad(bool logarithmic) {
    if (logarithmic == logarithmicLoad())
        return;
    const QCPRange units = yAxis->range();
    const chart::ValueRange shown{valueScale_.fromUnits(units.lower),
                                  valueScale_.fromUnits(units.upper)};
    if (autoRange_ || (logarithmic && !(shown.lower > 0))) {
        // Loads at or below zero have no place on a logarithmic axis: the view of the loads
        // starts afresh from those it can show.
        valueScale_ = logarithmic ? chart::AxisScale::logarithmicFrom(1) : chart::AxisScale();
        fitValueAxis();
    } else {
        // The same loads in view, now in the other scale.
        valueScale_ = logarithmic ? chart::AxisScale::logarithmicFrom(shown.lower)
                                  : chart::AxisScale::linearFor(shown.lower, shown.upper);
        yAxis->setRange(valueScale_.toUnits(shown.lower), valueScale_.toUnits(shown.upper));
    }
    requestReplot();
}

void TChart::clear() {
    for (const auto& s : series_)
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

void TChart::updateLegend(unsigned changes) {
    // A row per series when there are several, else per point. Rows that do not all fit leave
    // the last place to a row that counts the others.
    const bool ofSeries = series_.size() >= 2;
    const std::size_t entries = ofSeries          ? series_.size()
                                : series_.empty() ? 0
                                                  : series_[0]->count();
    const auto fit = static_cast<std::size_t>(std::max(0, frame_.legendRoom));
    const bool cut = entries > fit && fit > 0;
    const std::size_t shown = cut ? fit - 1 : std::min(entries, fit);
    QList<chart::LegendRow> rows = legend_->rows();
    if (!rows.isEmpty() && rows.back().rest)
        rows.removeLast();
    if (ofSeries || series_.empty()) {
        rows.clear();
        for (std::size_t i = 0; i < shown; ++i)
            rows.append({series_[i]->name(), series_[i]->seriesColor()});
    } else if ((changes & (FrameInputs::Rewritten | FrameInputs::Locale)) ||
               static_cast<std::size_t>(rows.size()) != shown) {
        // Points appended after the last leave the first ones as they were: those rows stay.
        rows.clear();
        const TLineSeries& s = *series_.front();
        for (std::size_t i = 0; i < shown; ++i) {
            QString text = valueText(s.yValue(i));
            const QString label = s.label(i);
            if (!label.isEmpty())
                text += QLatin1Char(' ') + label;
            rows.append({text, s.color(i)});
        }
    }
    if (cut)
        rows.append({tr("… %Ln more", nullptr, static_cast<int>(entries - shown)), 0, true});
    // An empty legend would still draw its frame, so it is hidden until it has a row.
    legend->setVisible(!rows.isEmpty());
    legend_->setRows(rows);
}

QList<chart::LegendRow> TChart::legendRows() const {
    return legend_->rows();
}

QString TChart::description() const {
    QStringList parts;
    for (const auto& s : series_) {
        const std::size_t n = s->count();
        if (n == 0)
            continue;
        if (n == 1) {
            parts << tr("%1: 1 point, step %2, load %3.")
                         .arg(s->name(), valueText(s->xValue(0)), valueText(s->yValue(0)));
            continue;
        }
        const chart::ValueRange loads = s->data().yRange().value_or(chart::ValueRange{0, 0});
        const QString count = QLocale().toString(static_cast<qulonglong>(n));
        parts << tr("%1: %2 points, from step %3 load %4 to step %5 load %6, "
                    "lowest load %7, highest load %8.")
                     .arg(s->name(), count, valueText(s->xValue(0)), valueText(s->yValue(0)),
                          valueText(s->xValue(n - 1)), valueText(s->yValue(n - 1)),
                          valueText(loads.lower), valueText(loads.upper));
    }
    if (parts.isEmpty())
        return tr("No points.");
    return parts.join(QLatin1Char(' '));
}

void TChart::updateDescription() {
    // A screen reader caches what it read; tell it when the summary of the points has changed.
    // Without one, nobody reads it (it is written afresh whenever asked for).
    if (!QAccessible::isActive())
        return;
    const QString now = description();
    if (now == description_)
        return;
    description_ = now;
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

std::optional<TChart::Hit> TChart::hitAt(const QPoint& pos) const {
    std::optional<Hit> best;
    double bestDistance = 0;
    for (const auto& s : series_) {
        const auto near =
            chart::nearest_point::near(s->data().list(), mapping_, QPointF(pos), kToolTipPixels);
        if (near && (!best || near->distance < bestDistance)) {
            best = Hit{s.get(), near->index};
            bestDistance = near->distance;
        }
    }
    return best;
}

QString TChart::readOut(const TLineSeries& series, std::size_t index) const {
    const chart::SeriesPoints points = series.data().list();
    const QString step = valueText(points.x[index]);
    const QString load = valueText(points.y[index]);
    const QString run = runText_ ? runText_(series.data().listRun(index)) : QString();
    if (run.isEmpty()) {
        if (caption().isEmpty())
            return tr("%1\nStep %2\nLoad %3").arg(series.name(), step, load);
        return tr("%1, %2\nStep %3\nLoad %4").arg(caption(), series.name(), step, load);
    }
    if (caption().isEmpty())
        return tr("%1 · %2\nStep %3\nLoad %4").arg(series.name(), run, step, load);
    return tr("%1, %2 · %3\nStep %4\nLoad %5").arg(caption(), series.name(), run, step, load);
}

void TChart::setSelectedRuns(const std::vector<std::uint64_t>& runs) {
    for (chart::SeriesPlottable* plottable : plottables_)
        plottable->setEmphasis(runs);
    requestReplot();
}

void TChart::setRunsApart(bool apart) {
    if (apart == runsApart_)
        return;
    runsApart_ = apart;
    for (chart::SeriesPlottable* plottable : plottables_)
        plottable->setRunsApart(apart);
    requestReplot();
}

void TChart::setHiddenRuns(const std::vector<std::uint64_t>& runs) {
    for (chart::SeriesPlottable* plottable : plottables_)
        plottable->setHidden(runs);
    requestReplot();
}

QString TChart::toolTipAt(const QPoint& pos) const {
    const auto hit = hitAt(pos);
    return hit ? readOut(*hit->series, hit->index) : QString();
}

bool TChart::showToolTip(const QPoint& pos, const QPoint& globalPos) {
    const auto hit = hitAt(pos);
    if (!hit) {
        toolTip_->hide();
        return false;
    }
    const chart::SeriesPoints points = hit->series->data().list();
    const double x = points.x[hit->index];
    const double y = points.y[hit->index];
    // A load the axis cannot show is marked where the read-out finds it, at the axis' end.
    const QPointF at(mapping_.key().scale().toUnits(x), mapping_.value().scale().shows(y)
                                                            ? mapping_.value().scale().toUnits(y)
                                                            : mapping_.value().lowerUnits());
    toolTip_->show(readOut(*hit->series, hit->index), globalPos, at,
                   chart::ChartStyle::toQColor(points.colour[hit->index]),
                   chart::ChartStyle(palette(), devicePixelRatioF()));
    return true;
}

bool TChart::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!showToolTip(help->pos(), help->globalPos()) && !hintShown_ &&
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
        // At once, so that the colours in use are the palette's before the next frame.
        applyStyle(FrameInputs::Palette);
        requestReplot();
        break;
    case QEvent::FontChange:
        // A chart made before it joins its window (in a scroll area's page) gets its font then:
        // its parts take it at once, and the next frame makes again what depends on it.
        applyFont();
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
    // The axes hold their ranges in their scales' units, in which zooming around a point is the
    // same on a linear axis and on a logarithmic one.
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
