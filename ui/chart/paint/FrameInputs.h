// What one frame of a chart is drawn from, worked out once before the frame: the points of every
// series (their revisions), the locale, the palette, the pixel ratio, the font, the plot area and
// the axes' scales. Whatever a chart keeps from frame to frame (its style, its legend rows, its
// title's measure, its ticks, its series' picks) is made again when the inputs it was made from
// are among those that changed.
#pragma once

#include "AxisScale.h"

#include <QFont>
#include <QLocale>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace chart {

struct FrameInputs {
    struct Series {
        std::uint64_t revision = 0;
        std::uint64_t rewriteRevision = 0;
        std::size_t size = 0;
        bool operator==(const Series&) const = default;
    };

    // What changed from one frame's inputs to the next.
    enum Change : unsigned {
        Points = 1u << 0,     // some series' points
        Rewritten = 1u << 1,  // some series' points other than by appending after the last
        Locale = 1u << 2,     // the application's locale, in which numbers are written
        Palette = 1u << 3,    // the chart's palette
        PixelRatio = 1u << 4, // the device pixel ratio
        Font = 1u << 5,       // the chart's font
        Scales = 1u << 6,     // the axes' scales: linear or logarithmic, and the units
        LegendRoom = 1u << 7, // how many rows of the legend fit
        Everything = ~0u,
    };

    std::vector<Series> series;
    QLocale locale;
    qint64 palette = 0;
    qreal pixelRatio = 0;
    QFont font;
    // The plot area as the last layout left it, for which the axes make the frame's ticks; a
    // layout that moves it is followed by one more.
    QRect plotArea;
    AxisScale keyScale;
    AxisScale valueScale;
    int legendRoom = 0;

    // Everything, for a first frame.
    unsigned changesFrom(const FrameInputs* before) const {
        if (before == nullptr)
            return Everything;
        unsigned changes = 0;
        if (series != before->series) {
            changes |= Points;
            if (series.size() != before->series.size())
                changes |= Rewritten;
            for (std::size_t i = 0; i < series.size() && i < before->series.size(); ++i)
                if (series[i].rewriteRevision != before->series[i].rewriteRevision)
                    changes |= Rewritten;
        }
        const auto flag = [&changes](bool changed, Change change) {
            if (changed)
                changes |= change;
        };
        flag(locale != before->locale, Locale);
        flag(palette != before->palette, Palette);
        flag(pixelRatio != before->pixelRatio, PixelRatio);
        flag(font != before->font, Font);
        flag(keyScale != before->keyScale || valueScale != before->valueScale, Scales);
        flag(legendRoom != before->legendRoom, LegendRoom);
        return changes;
    }
};

} // namespace chart
