// The chart's title line: a text element that measures its text when it is given a text or a
// font, and on screen copies what it drew while nothing about it changes.
#pragma once

#include "CopiedDrawing.h"

#include <qcustomplot.h>

namespace chart {

class ChartTitle : public QCPTextElement {
public:
    explicit ChartTitle(QCustomPlot* plot);

    // The text and the font, measured as they are set.
    void setText(const QString& text);
    void setFont(const QFont& font);
    // The title's colour has changed (ChartStyle::applyTo).
    void styleChanged() { copy_.forget(); }

    // The chart's own opaque background, which is all there is behind the title.
    void setBackdrop(const QColor& colour) { backdrop_ = colour; }

protected:
    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;
    void draw(QCPPainter* painter) override;

private:
    void measure();

    // The text's bounding size as the library's element measures it.
    QSize textSize_;
    // Room on either side of the text for glyphs that reach past their advance.
    int inkRoom_ = 0;

    // What the copy depends on besides the text, the font and the colour, whose changes forget
    // it: a wider or narrower element moves the centred text by whole pixels while its width
    // keeps its parity, and the copy moves with it.
    struct Look {
        int widthParity = 0;
        int height = 0;
        int top = 0;
        bool operator==(const Look&) const = default;
    };
    QColor backdrop_;
    Look look_;
    QRect textBox_; // where the text fell, from the copied area's corner
    CopiedDrawing copy_;
};

} // namespace chart
