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

protected:
    void draw(QCPPainter* painter) override;

private:
    // The layer the rows sit on: hidden, since the legend draws them itself.
    QCPLayer* rowsLayer() const;
    void drawRows(QCPPainter* painter) const;

    // What the copy depends on besides the legend's background: the rows, their places in it,
    // and whether it holds the frame too.
    struct Look {
        QList<LegendRow> rows;
        QList<QRect> places;
        QFont font;
        QSize icon;
        int iconPadding = 0;
        bool whole = false;
        QColor frame;
        bool operator==(const Look&) const = default;
    };

    Look look_;
    CopiedDrawing copy_;
};

} // namespace chart
