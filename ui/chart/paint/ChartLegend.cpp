#include "ChartLegend.h"

#include "LegendRowItem.h"

#include <utility>

namespace chart {

void ChartLegend::setRows(const QList<LegendRow>& rows) {
    // The rows that stay as they are; when a run goes on, only the count of the rest changes.
    int same = 0;
    while (same < itemCount() && same < rows.size()) {
        const auto* shown = dynamic_cast<const LegendRowItem*>(item(same));
        if (shown == nullptr || !(shown->row() == rows[same]))
            break;
        ++same;
    }
    if (same == itemCount() && same == rows.size())
        return;
    copy_.forget();
    while (itemCount() > same)
        removeItem(itemCount() - 1);
    QCPLayer* hidden = rowsLayer();
    for (int i = same; i < rows.size(); ++i) {
        auto* item = new LegendRowItem(this, rows[i]);
        addItem(item);
        item->setLayer(hidden);
    }
    chooseColours();
}

void ChartLegend::setStyle(const ChartStyle& style) {
    base_ = style.legendBackground();
    text_ = style.text();
    copy_.forget();
    chooseColours();
}

void ChartLegend::chooseColours() {
    QList<QColor> colours;
    for (int i = 0; i < itemCount(); ++i)
        if (const auto* row = dynamic_cast<const LegendRowItem*>(item(i)); row && !row->row().rest)
            colours.append(row->textColour());
    const QColor background = ChartStyle::backgroundFor(base_, colours);
    setBrush(background);
    setTextColor(ChartStyle::readable(text_, background));
    for (int i = 0; i < itemCount(); ++i)
        if (auto* row = dynamic_cast<LegendRowItem*>(item(i))) {
            const QColor colour = row->textColour();
            // A ring of black or white, whichever the text reads on better: one of them always
            // reaches 4.58:1, so no row needs a plate of its own.
            row->setHalo(ChartStyle::reads(colour, background) ? QColor()
                                                               : ChartStyle::strongest(colour));
        }
}

QList<LegendRow> ChartLegend::rows() const {
    QList<LegendRow> rows;
    for (int i = 0; i < itemCount(); ++i)
        if (const auto* row = dynamic_cast<const LegendRowItem*>(item(i)))
            rows.append(row->row());
    return rows;
}

void ChartLegend::setFont(const QFont& font) {
    QCPLegend::setFont(font);
    copy_.forget();
    for (int i = 0; i < itemCount(); ++i)
        if (auto* row = dynamic_cast<LegendRowItem*>(item(i)))
            row->measure();
}

QCPLayer* ChartLegend::rowsLayer() const {
    const QString name = QStringLiteral("legend rows");
    if (QCPLayer* existing = mParentPlot->layer(name))
        return existing;
    mParentPlot->addLayer(name, layer(), QCustomPlot::limAbove);
    QCPLayer* added = mParentPlot->layer(name);
    added->setMode(QCPLayer::lmLogical);
    // Drawn by the plot, each row would cost a clip and a copy of its own on every frame.
    added->setVisible(false);
    return added;
}

void ChartLegend::draw(QCPPainter* painter) {
    if (itemCount() == 0) {
        QCPLegend::draw(painter);
        return;
    }
    // The plot's layers clip an item to its rectangle moved one pixel up; the rows span those
    // clips.
    QRect rowsArea;
    for (int i = 0; i < itemCount(); ++i)
        rowsArea = rowsArea.united(item(i)->outerRect().translated(0, -1));
    // Within the frame, what lies under the rows is the legend's background. A last row that
    // does not fit runs onto the frame or past it; there only drawing leaves the frame and the
    // chart under it as they are.
    const QRect insideFrame(mOuterRect.topLeft() + QPoint(1, 1), mOuterRect.bottomRight());
    const bool withinFrame = insideFrame.contains(rowsArea);
    const QBrush background = getBrush();
    const QPen border = getBorderPen();
    const bool solid = background.style() == Qt::SolidPattern && background.color().alpha() == 255;
    // A one-pixel opaque frame around an opaque background covers every pixel of the legend's
    // rectangle and of the line past its right and bottom edges, whatever lies under them: the
    // whole legend is then copied. Otherwise the frame is drawn and the rows copied.
    const QPaintDevice* device = painter->device();
    const bool whole = withinFrame && solid && border.style() == Qt::SolidLine &&
                       border.color().alpha() == 255 && border.widthF() <= 1 && device != nullptr &&
                       device->devicePixelRatioF() == 1 && !painter->antialiasing();
    const QRect area = whole ? mOuterRect.adjusted(0, 0, 1, 1) : rowsArea;
    // The rows' place within the copy matters, not the legend's place on the chart.
    Look look{{}, whole};
    for (int i = 0; i < itemCount(); ++i) {
        const QCPAbstractLegendItem* row = item(i);
        look.places.append(row->outerRect().translated(-area.topLeft()));
        look.places.append(row->rect().translated(-area.topLeft()));
    }
    if (look != look_) {
        look_ = std::move(look);
        copy_.forget();
    }
    const QColor backdrop = solid ? background.color() : QColor(Qt::transparent);
    if (whole && copy_.paint(painter, area, backdrop, [this](QCPPainter* p) {
            QCPLegend::draw(p);
            drawRows(p);
        }))
        return;
    // The frame and the background, as the library's legend draws them.
    QCPLegend::draw(painter);
    if (whole || !withinFrame ||
        !copy_.paint(painter, area, backdrop, [this](QCPPainter* p) { drawRows(p); }))
        drawRows(painter);
}

void ChartLegend::drawRows(QCPPainter* painter) const {
    for (int i = 0; i < itemCount(); ++i)
        if (auto* row = dynamic_cast<LegendRowItem*>(item(i)))
            row->paint(painter);
}

} // namespace chart
