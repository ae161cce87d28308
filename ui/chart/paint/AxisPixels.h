// Where a value lands along a linear axis of the chart library, worked out with the axis's own
// arithmetic in its own order, for drawing many vertices without two calls into the library each.
#pragma once

#include <optional>
#include <qcustomplot.h>

namespace chart {

class AxisPixels {
public:
    // Nothing for a logarithmic axis, which stays with the library's own mapping.
    static std::optional<AxisPixels> of(const QCPAxis& axis) {
        if (axis.scaleType() != QCPAxis::stLinear || axis.axisRect() == nullptr)
            return std::nullopt;
        const QCPAxisRect& area = *axis.axisRect();
        const bool vertical = axis.orientation() == Qt::Vertical;
        return AxisPixels(axis.range(), axis.rangeReversed(), vertical,
                          vertical ? area.bottom() : area.left(),
                          vertical ? area.height() : area.width());
    }

    // As QCPAxis::coordToPixel gives it.
    double at(double value) const {
        const double fraction = (reversed_ ? upper_ - value : value - lower_) / size_;
        return vertical_ ? origin_ - fraction * extent_ : fraction * extent_ + origin_;
    }

private:
    AxisPixels(const QCPRange& range, bool reversed, bool vertical, int origin, int extent)
        : lower_(range.lower), upper_(range.upper), size_(range.size()), origin_(origin),
          extent_(extent), reversed_(reversed), vertical_(vertical) {}

    double lower_;
    double upper_;
    double size_;
    double origin_;
    double extent_;
    bool reversed_;
    bool vertical_;
};

} // namespace chart
