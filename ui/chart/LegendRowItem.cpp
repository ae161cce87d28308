#include "LegendRowItem.h"

#include <QFontMetrics>
#include <algorithm>
#include <utility>

namespace chart {

namespace {

const QMargins kRowMargins(6, 1, 6, 1);

QColor toQColor(TColor colour) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | colour));
}

} // namespace

LegendRowItem::LegendRowItem(QCPLegend* legend, LegendRow row)
    : QCPAbstractLegendItem(legend), row_(std::move(row)) {
    setMargins(kRowMargins);
    setSelectable(false);
}

int LegendRowItem::rowHeight(const QCPLegend* legend) {
    const QFontMetrics metrics(legend->font());
    return std::max(metrics.height(), legend->iconSize().height()) + kRowMargins.top() +
           kRowMargins.bottom();
}

QSize LegendRowItem::minimumOuterSizeHint() const {
    const QFontMetrics metrics(mFont);
    const QSize icon = mParentLegend->iconSize();
    return QSize(icon.width() + mParentLegend->iconTextPadding() +
                     metrics.horizontalAdvance(row_.text) + mMargins.left() + mMargins.right(),
                 rowHeight(mParentLegend));
}

void LegendRowItem::draw(QCPPainter* painter) {
    const QColor colour = toQColor(row_.colour);
    const QSize icon = mParentLegend->iconSize();
    const QRect iconRect(QPoint(mRect.left(), mRect.center().y() - icon.height() / 2), icon);
    painter->setPen(QPen(colour, 2));
    painter->drawLine(QLineF(iconRect.left(), iconRect.center().y() + 0.5, iconRect.right(),
                             iconRect.center().y() + 0.5));
    painter->setFont(mFont);
    painter->setPen(colour);
    const QRect textRect(mRect.left() + icon.width() + mParentLegend->iconTextPadding(),
                         mRect.top(), mRect.width(), mRect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, row_.text);
}

} // namespace chart
