// The chart's legend: a framed column of rows, one LegendRowItem each, on a background chosen for
// the rows' colours, so that each reads at 4.5:1 in its own colour; a row the background cannot
// serve gets a halo. On screen the legend, or where only drawing gives the right pixels its rows,
// is drawn into one image and copied while neither the rows nor the legend's look change.
#pragma once

#include "ChartStyle.h"
#include "CopiedDrawing.h"
#include "LegendRow.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <qcustomplot.h>

namespace chart {

class ChartLegend : public QCPLegend {
public:
    ChartLegend() = default;

    // Shows these rows, in order; the rows shown already stay as far as the list is the same.
    void setRows(const QList<LegendRow>& rows);
    QList<LegendRow> rows() const;
    int rowCount() const { return itemCount(); }

    // The legend's font and its rows', which are measured again in it.
    void setFont(const QFont& font);
    // The chart's colours: the legend's background is the shade of the style's legend
    // background nearest to it on which the most rows read, its text the style's text where
    // that reads on it.
    void setStyle(const ChartStyle& style);

protected:
    void draw(QCPPainter* painter) override;

private:
    // The layer the rows sit on: hidden, since the legend draws them itself.
    QCPLayer* rowsLayer() const;
    void drawRows(QCPPainter* painter) const;
    // The background for the rows, the text colour on it, and a halo for each row that does
    // not read on it.
    void chooseColours();

    // What the copy depends on besides the rows, the font and the colours, whose changes
    // forget it: where the layout put the rows within it, and whether it holds the frame too.
    struct Look {
        QList<QRect> places;
        bool whole = false;
        bool operator==(const Look&) const = default;
    };

    QColor base_ = Qt::white;
    QColor text_ = Qt::black;
    Look look_;
    CopiedDrawing copy_;
};

} // namespace chart
