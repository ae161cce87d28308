// The chart's title line: a text element that measures its text once for each text, font and
// margins it is given, and on screen copies what it drew while nothing about it changes.
#pragma once

#include "CopiedDrawing.h"

#include <qcustomplot.h>

namespace chart {

class ChartTitle : public QCPTextElement {
public:
    explicit ChartTitle(QCustomPlot* plot) : QCPTextElement(plot) {}

    // The chart's own opaque background, which is all there is behind the title.
    void setBackdrop(const QColor& colour) { backdrop_ = colour; }

protected:
    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;
    void draw(QCPPainter* painter) override;

private:
    // The text's bounding size as the library's element measures it.
    QSize textSize() const;

    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QSize textSize_;

    // What the title's drawing depends on besides the backdrop.
    struct Look {
        QString text;
        QFont font;
        QColor colour;
        int flags = 0;
        QRect inner;
        bool operator==(const Look&) const = default;
    };
    QColor backdrop_;
    Look look_;
    QRect textBox_; // where the text fell, from the element's corner
    CopiedDrawing copy_;
};

} // namespace chart
