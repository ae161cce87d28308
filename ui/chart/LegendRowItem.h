// A legend row of a chart: a short line and a text, both in the row's colour. Rows stand for a
// series or for a single point, which the chart library's own items cannot. On screen a row is
// drawn once and then copied while it, its font and the legend's background stay.
#pragma once

#include "CopiedDrawing.h"
#include "LegendRow.h"

#include <QStaticText>
#include <qcustomplot.h>

namespace chart {

class LegendRowItem : public QCPAbstractLegendItem {
public:
    LegendRowItem(QCPLegend* legend, LegendRow row);

    const LegendRow& row() const { return row_; }
    QSize minimumOuterSizeHint() const override;

    // Height of one row in this legend, margins included.
    static int rowHeight(const QCPLegend* legend);

protected:
    void draw(QCPPainter* painter) override;

private:
    // The text's width in the item's font; layouts ask for it several times a frame.
    int textWidth() const;
    void drawRow(QCPPainter* painter) const;

    // What the row's drawing depends on besides its text, colour and the legend's background.
    struct Look {
        QRect inner;
        QFont font;
        QSize icon;
        int iconPadding = 0;
        bool operator==(const Look&) const = default;
    };

    LegendRow row_;
    mutable QFont widthFont_;
    mutable int textWidth_ = -1;
    // The row's height for the legend's font and icon, asked for as often as the width.
    mutable QFont heightFont_;
    mutable QSize heightIcon_;
    mutable int height_ = 0;
    // Laid out once and drawn from its glyphs whenever the row is drawn.
    QStaticText text_;
    Look look_;
    CopiedDrawing copy_;
};

} // namespace chart
