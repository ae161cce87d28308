#include "ChartLegend.h"

#include "LegendRowItem.h"

#include <utility>

namespace chart {

void ChartLegend::setRows(const QList<LegendRow>& rows) {
    if (rows == this->rows())
        return;
    clearItems();
    QCPLayer* hidden = rowsLayer();
    for (const LegendRow& row : rows) {
        auto* item = new LegendRowItem(this, row);
        addItem(item);
        item->setLayer(hidden);
    }
}

QList<LegendRow> ChartLegend::rows() const {
    QList<LegendRow> rows;
    for (int i = 0; i < itemCount(); ++i)
        if (const auto* row = dynamic_cast<const LegendRowItem*>(item(i)))
            rows.append(row->row());
    return rows;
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
    // The frame and the background, as the library's legend draws them.
    QCPLegend::draw(painter);
    if (itemCount() == 0)
        return;
    // The rows' place within the legend matters, not the legend's place on the chart. The plot's
    // layers clip an item to its rectangle moved one pixel up; the image spans those clips.
    QRect area;
    Look look{{}, {}, font(), iconSize(), iconTextPadding()};
    for (int i = 0; i < itemCount(); ++i) {
        const QCPAbstractLegendItem* row = item(i);
        area = area.united(row->outerRect().translated(0, -1));
        if (const auto* legendRow = dynamic_cast<const LegendRowItem*>(row))
            look.rows.append(legendRow->row());
    }
    for (int i = 0; i < itemCount(); ++i) {
        look.places.append(item(i)->outerRect().translated(-area.topLeft()));
        look.places.append(item(i)->rect().translated(-area.topLeft()));
    }
    // Within the frame, what lies under the rows is the legend's background, which the image
    // has as its backdrop. A last row that does not fit runs onto the frame or past it; there
    // only drawing leaves the frame and the chart under it as they are.
    const QRect insideFrame(mOuterRect.topLeft() + QPoint(1, 1), mOuterRect.bottomRight());
    const bool withinFrame = insideFrame.contains(area);
    if (look != look_) {
        look_ = std::move(look);
        copy_.forget();
    }
    // The rows stand on the legend's background, which the frame has just filled.
    const QBrush background = brush();
    const QColor backdrop =
        background.style() == Qt::SolidPattern ? background.color() : QColor(Qt::transparent);
    if (!withinFrame ||
        !copy_.paint(painter, area, backdrop, [this](QCPPainter* p) { drawRows(p); }))
        drawRows(painter);
}

void ChartLegend::drawRows(QCPPainter* painter) const {
    for (int i = 0; i < itemCount(); ++i)
        if (auto* row = dynamic_cast<LegendRowItem*>(item(i)))
            row->paint(painter);
}

} // namespace chart
