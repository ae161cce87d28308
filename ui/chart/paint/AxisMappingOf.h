// The axis mapping of a plot's axes as they stand: their ranges, in the units of their scales,
// over the pixels of their axis rect.
#pragma once

#include "AxisMapping.h"

#include <qcustomplot.h>

namespace chart {

inline AxisMapping::Axis mappingOf(const QCPAxis& axis, AxisScale scale) {
    const QCPAxisRect& area = *axis.axisRect();
    const bool vertical = axis.orientation() == Qt::Vertical;
    return {scale,
            axis.range().lower,
            axis.range().upper,
            vertical ? area.bottom() : area.left(),
            vertical ? area.height() : area.width(),
            vertical,
            axis.rangeReversed()};
}

inline AxisMapping mappingOf(const QCPAxis& key, AxisScale keyScale, const QCPAxis& value,
                             AxisScale valueScale) {
    return {mappingOf(key, keyScale), mappingOf(value, valueScale),
            key.orientation() == Qt::Horizontal};
}

} // namespace chart
