// A legend row of a chart: a short line and a text, both in the row's colour, the text ringed by
// a one-pixel halo where the legend gives it one. Rows stand for a series or for a single point,
// which the chart library's own items cannot, or count the rows that did not fit. Their legend
// (ChartLegend) draws them.
#pragma once

#include "LegendRow.h"

#include <QStaticText>
#include <qcustomplot.h>

namespace chart {

class LegendRowItem : public QCPAbstractLegendItem {
public:
    // Measured in the legend's font and icon size.
    LegendRowItem(QCPLegend* legend, LegendRow row);

    const LegendRow& row() const { return row_; }
    // The colour the row's text is drawn in: its own, or the legend's for the rest row.
    QColor textColour() const;

    // The colour of a one-pixel ring around the text's glyphs, which it reads on where the
    // legend's background is too close to it; none (invalid) by default.
    QColor halo() const { return halo_; }
    void setHalo(const QColor& halo) { halo_ = halo; }
    QSize minimumOuterSizeHint() const override;

    // Height of one row in this legend, margins included.
    static int rowHeight(const QCPLegend* legend);

    // Measures the row again: the legend's font has changed (ChartLegend::setFont), and with it
    // the item's.
    void measure();

    // Draws the row at its place as the plot's layers draw an item: clipped to it, smoothed as
    // legend items are.
    void paint(QCPPainter* painter);

protected:
    void draw(QCPPainter* painter) override;

private:
    void drawRow(QCPPainter* painter) const;

    LegendRow row_;
    // The text's width and the row's height, which layouts ask for several times a frame.
    int textWidth_ = 0;
    int height_ = 0;
    // Laid out once and drawn from its glyphs whenever the row is drawn.
    QStaticText text_;
    QColor halo_;
};

} // namespace chart
