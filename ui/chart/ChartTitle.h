// The chart's title line: a text element that measures its text once for each text, font and
// margins it is given, where the library's element measures it on every layout pass.
#pragma once

#include <qcustomplot.h>

namespace chart {

class ChartTitle : public QCPTextElement {
public:
    explicit ChartTitle(QCustomPlot* plot) : QCPTextElement(plot) {}

protected:
    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;

private:
    // The text's bounding size as the library's element measures it.
    QSize textSize() const;

    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable int measuredFlags_ = -1;
    mutable QSize textSize_;
};

} // namespace chart
