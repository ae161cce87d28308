// A legend row of a chart: a short line and a text, both in the row's colour. Rows stand for a
// series or for a single point, which the chart library's own items cannot. On screen a row is
// drawn once and then copied while it, its font and the legend's background stay.
#pragma once

#include "LegendRow.h"

#include <QImage>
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
    // Copies the row from its image when the painter paints plain pixels onto an image over
    // the legend's opaque background; false where it must be drawn (exports, odd scales).
    bool drawFromImage(QCPPainter* painter);

    // What the row's image was drawn for.
    struct Drawn {
        QSize outer;
        QRect inner;
        QFont font;
        QColor background;
        QSize icon;
        int iconPadding = 0;
        double devicePixelRatio = 0;
        int dotsPerMeterX = 0;
        int dotsPerMeterY = 0;
        QImage::Format format = QImage::Format_Invalid;
        QPainter::RenderHints hints;
        QPointF fraction;
        bool operator==(const Drawn&) const = default;
    };

    LegendRow row_;
    mutable QFont widthFont_;
    mutable int textWidth_ = -1;
    // Laid out once and drawn from its glyphs whenever the row is drawn.
    QStaticText text_;
    Drawn drawn_;
    QImage image_;
};

} // namespace chart
