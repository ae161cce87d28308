/*
 * Measures and draws one legend row: a short line in the row's colour with its text beside it, or
 * the text alone for the row that counts those left out. The constructor measures the text and the
 * height once, and the size hint answers from these stored values. Both paint() and draw() end in
 * drawRow(); paint() sets up the clip and the antialiasing itself first.
 */
#include "LegendRowItem.h"

#include "ChartStyle.h"

#include <QFontMetrics>
#include <algorithm>
#include <utility>

namespace chart {

namespace {

const QMargins kRowMargins(6, 1, 6, 1);
// The halo: the glyphs drawn again one pixel off in each of eight directions, under the text.
constexpr QPointF kHaloOffsets[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

} // namespace

LegendRowItem::LegendRowItem(QCPLegend* legend, LegendRow row)
    : QCPAbstractLegendItem(legend), row_(std::move(row)), text_(row_.text) {
    // Left to detect the format, the static text would take a label with tags in it for rich text.
    text_.setTextFormat(Qt::PlainText);
    setMargins(kRowMargins);
    setSelectable(false);
    measure();
}

// The taller of font and icon decides: a font 15 high beside an icon of 18 gives 18 + 1 + 1 = 20.
int LegendRowItem::rowHeight(const QCPLegend* legend) {
    const QFontMetrics metrics(legend->font());
    return std::max(metrics.height(), legend->iconSize().height()) + kRowMargins.top() +
           kRowMargins.bottom();
}

void LegendRowItem::measure() {
    textWidth_ = QFontMetrics(mFont).horizontalAdvance(row_.text);
    height_ = rowHeight(mParentLegend);
}

// The icon's width counts even for the row without a line, since drawRow() indents its text just
// the same.
QSize LegendRowItem::minimumOuterSizeHint() const {
    const QSize icon = mParentLegend->iconSize();
    return QSize(icon.width() + mParentLegend->iconTextPadding() + textWidth_ + mMargins.left() +
                     mMargins.right(),
                 height_);
}

void LegendRowItem::paint(QCPPainter* painter) {
    painter->save();
    // The layer lets an item paint from one pixel above its rectangle.
    painter->setClipRect(clipRect().translated(0, -1));
    applyDefaultAntialiasingHint(painter);
    drawRow(painter);
    painter->restore();
}

void LegendRowItem::draw(QCPPainter* painter) {
    drawRow(painter);
}

QColor LegendRowItem::textColour() const {
    return row_.rest ? mParentLegend->textColor() : ChartStyle::toQColor(row_.colour);
}

void LegendRowItem::drawRow(QCPPainter* painter) const {
    const QColor colour = textColour();
    const QSize icon = mParentLegend->iconSize();
    if (!row_.rest) {
        const QRect iconRect(QPoint(mRect.left(), mRect.center().y() - icon.height() / 2), icon);
        painter->setPen(QPen(colour, 2));
        painter->drawLine(QLineF(iconRect.left(), iconRect.center().y() + 0.5, iconRect.right(),
                                 iconRect.center().y() + 0.5));
    }
    painter->setFont(mFont);
    const QRect textRect(mRect.left() + icon.width() + mParentLegend->iconTextPadding(),
                         mRect.top(), mRect.width(), mRect.height());
    // Centred on the row as a single line of text is.
    const QPointF at(textRect.left(),
                     textRect.top() + (textRect.height() - QFontMetricsF(mFont).height()) / 2);
    // An invalid colour means no halo. The halo goes first so that the text, drawn last, covers it
    // where they overlap.
    if (halo_.isValid()) {
        painter->setPen(halo_);
        for (const QPointF& offset : kHaloOffsets)
            painter->drawStaticText(at + offset, text_);
    }
    painter->setPen(colour);
    painter->drawStaticText(at, text_);
}

} // namespace chart
