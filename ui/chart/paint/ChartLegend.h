// The chart's legend: a framed column of rows, one LegendRowItem each. On screen the legend, or
// where only drawing gives the right pixels its rows, is drawn into one image and copied while
// neither the rows nor the legend's look change.
#pragma once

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

    // Shows these rows, in order; the rows shown already stay when the list is the same.
    void setRows(const QList<LegendRow>& rows);
    QList<LegendRow> rows() const;
    int rowCount() const { return itemCount(); }

    // The legend's font and its rows', which are measured again in it.
    void setFont(const QFont& font);
    // The legend's colours have changed (ChartStyle::applyTo).
    void styleChanged() { copy_.forget(); }

protected:
    void draw(QCPPainter* painter) override;

private:
    // The layer the rows sit on: hidden, since the legend draws them itself.
    QCPLayer* rowsLayer() const;
    void drawRows(QCPPainter* painter) const;

    // What the copy depends on besides the rows, the font and the colours, whose changes
    // forget it: where the layout put the rows within it, and whether it holds the frame too.
    struct Look {
        QList<QRect> places;
        bool whole = false;
        bool operator==(const Look&) const = default;
    };

    Look look_;
    CopiedDrawing copy_;
};

} // namespace chart
