// The band a left drag spans before the chart zooms into it: the library's selection rectangle,
// drawn to the same pixels, with its fill laid down in strips a few pixel rows high.
#pragma once

#include <qcustomplot.h>

namespace chart {

class ZoomBand : public QCPSelectionRect {
public:
    explicit ZoomBand(QCustomPlot* plot) : QCPSelectionRect(plot) {}

protected:
    void draw(QCPPainter* painter) override;
};

} // namespace chart
