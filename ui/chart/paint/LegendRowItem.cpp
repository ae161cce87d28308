#include "LegendRowItem.h"

#include "ChartStyle.h"

#include <QFontMetrics>
#include <algorithm>
#include <utility>

namespace chart {

namespace {

const QMargins kRowMargins(6, 1, 6, 1);
constexpr double kMinContrast = 4.5;
constexpr int kPlatePadding = 2;

} // namespace

LegendRowItem::LegendRowItem(QCPLegend* legend, LegendRow row)
    : QCPAbstractLegendItem(legend), row_(std::move(row)), text_(row_.text) {
    text_.setTextFormat(Qt::PlainText);
    setMargins(kRowMargins);
    setSelectable(false);
    measure();
}

int LegendRowItem::rowHeight(const QCPLegend* legend) {
    const QFontMetrics metrics(legend->font());
    return std::max(metrics.height(), legend->iconSize().height()) + kRowMargins.top() +
           kRowMargins.bottom();
}

void LegendRowItem::measure() {
    textWidth_ = QFontMetrics(mFont).horizontalAdvance(row_.text);
    height_ = rowHeight(mParentLegend);
}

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

void LegendRowItem::drawRow(QCPPainter* painter) const {
    const QColor colour = ChartStyle::toQColor(row_.colour);
    const QSize icon = mParentLegend->iconSize();
    const QRect iconRect(QPoint(mRect.left(), mRect.center().y() - icon.height() / 2), icon);
    painter->setPen(QPen(colour, 2));
    painter->drawLine(QLineF(iconRect.left(), iconRect.center().y() + 0.5, iconRect.right(),
                             iconRect.center().y() + 0.5));
    painter->setFont(mFont);
    const QRect textRect(mRect.left() + icon.width() + mParentLegend->iconTextPadding(),
                         mRect.top(), mRect.width(), mRect.height());
    // The row keeps its colour; where that colour is hard to read on the legend's background
    // (yellow or red on white, blue on a dark theme), the text gets a plate it reads on.
    const QColor background = mParentLegend->brush().color();
    if (ChartStyle::contrast(colour, background) < kMinContrast) {
        const QColor plate = ChartStyle::readable(background, colour);
        painter->fillRect(QRect(textRect.left() - kPlatePadding, mRect.top(),
                                textWidth_ + 2 * kPlatePadding, mRect.height()),
                          ChartStyle::contrast(plate, colour) >= kMinContrast ? plate
                                                                              : QColor(Qt::black));
    }
    painter->setPen(colour);
    // Centred on the row as a single line of text is.
    const double top = textRect.top() + (textRect.height() - QFontMetricsF(mFont).height()) / 2;
    painter->drawStaticText(QPointF(textRect.left(), top), text_);
}

} // namespace chart
