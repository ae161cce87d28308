// The colours and line widths of everything in a chart that is not a curve or a legend row,
// taken from a palette and a device pixel ratio, so that charts follow light and dark themes and
// stay readable (text at 4.5:1 or more) and crisp (whole device pixels) at any scale.
#pragma once

#include "TColor.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <cstdint>
#include <qcustomplot.h>

namespace chart {

class ChartStyle {
public:
    ChartStyle(const QPalette& palette, qreal devicePixelRatio);

    // WCAG contrast ratio of two colours, 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
    // Whether text in this colour reads on this background: 4.5:1 or more.
    static bool reads(const QColor& text, const QColor& background);
    // Black or white, whichever contrasts more with `colour`: at least 4.58:1.
    static QColor strongest(const QColor& colour);
    // `preferred` if it reaches 4.5:1 against `background`, else black or white, whichever
    // contrasts more.
    static QColor readable(const QColor& preferred, const QColor& background);
    // The shade of `base` nearest to it on which the most of `texts` read: `base` itself when
    // all of them read on it. Shades run from `base` to black and to white.
    static QColor backgroundFor(const QColor& base, const QList<QColor>& texts);
    // A series' or a point's colour (0xRRGGBB), opaque.
    static QColor toQColor(TColor colour);
    // A quarter of the colour over three quarters of the background: a line drawn so recedes
    // behind those drawn in their own colours.
    static QColor faded(const QColor& colour, const QColor& background);
    // The colour a run's own curve takes when runs are drawn apart: the colour itself for run 1
    // (and for points of no run, 0), then darker, lighter and darker still, over again every four.
    static QColor runShade(const QColor& colour, std::uint64_t run);
    // A line one logical pixel wide, in whole device pixels so that it stays crisp.
    static int linePixels(qreal devicePixelRatio);

    QColor background() const { return background_; }
    QColor text() const { return text_; }
    QColor grid() const { return grid_; }
    QColor legendBackground() const { return legendBackground_; }
    QColor legendFrame() const { return legendFrame_; }
    QColor toolTipBackground() const { return toolTipBackground_; }
    QColor toolTipText() const { return toolTipText_; }
    QColor highlight() const { return highlight_; }
    int linePixels() const { return linePixels_; }

    // A cosmetic pen of the style's line width.
    QPen pen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) const;

    // Colours the plot's background, title, axes, grids, legend frame and zoom band; the
    // legend's background and text follow its rows (ChartLegend::setStyle).
    void applyTo(QCustomPlot& plot, QCPTextElement& title) const;

    bool operator==(const ChartStyle&) const = default;

private:
    QColor background_;
    QColor text_;
    QColor grid_;
    QColor legendBackground_;
    QColor legendFrame_;
    QColor toolTipBackground_;
    QColor toolTipText_;
    QColor highlight_;
    int linePixels_;
};

} // namespace chart
