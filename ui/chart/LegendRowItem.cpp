#include "LegendRowItem.h"

#include "ChartStyle.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <utility>

namespace chart {

namespace {

const QMargins kRowMargins(6, 1, 6, 1);
constexpr double kMinContrast = 4.5;
constexpr int kPlatePadding = 2;

QColor toQColor(TColor colour) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | colour));
}

} // namespace

LegendRowItem::LegendRowItem(QCPLegend* legend, LegendRow row)
    : QCPAbstractLegendItem(legend), row_(std::move(row)), text_(row_.text) {
    text_.setTextFormat(Qt::PlainText);
    setMargins(kRowMargins);
    setSelectable(false);
}

int LegendRowItem::rowHeight(const QCPLegend* legend) {
    const QFontMetrics metrics(legend->font());
    return std::max(metrics.height(), legend->iconSize().height()) + kRowMargins.top() +
           kRowMargins.bottom();
}

int LegendRowItem::textWidth() const {
    if (textWidth_ < 0 || widthFont_ != mFont) {
        textWidth_ = QFontMetrics(mFont).horizontalAdvance(row_.text);
        widthFont_ = mFont;
    }
    return textWidth_;
}

QSize LegendRowItem::minimumOuterSizeHint() const {
    const QSize icon = mParentLegend->iconSize();
    return QSize(icon.width() + mParentLegend->iconTextPadding() + textWidth() + mMargins.left() +
                     mMargins.right(),
                 rowHeight(mParentLegend));
}

void LegendRowItem::draw(QCPPainter* painter) {
    if (!drawFromImage(painter))
        drawRow(painter);
}

bool LegendRowItem::drawFromImage(QCPPainter* painter) {
    // Only where a copy gives the very pixels drawing would: plain pixels on an image at a whole
    // scale, no more than a shift, and an opaque background behind the row.
    QPaintDevice* device = painter->device();
    if (device == nullptr || device->devType() != QInternal::Image ||
        painter->modes().testFlag(QCPPainter::pmVectorized) ||
        painter->worldTransform().type() > QTransform::TxTranslate)
        return false;
    const auto* target = static_cast<const QImage*>(device);
    const double ratio = target->devicePixelRatio();
    // Smoothed painting is shifted by half a pixel; the image is drawn with the same fraction.
    const QPointF shift(painter->worldTransform().dx(), painter->worldTransform().dy());
    const QPointF fraction = shift - QPointF(std::floor(shift.x()), std::floor(shift.y()));
    const QBrush brush = mParentLegend->brush();
    if (ratio != std::round(ratio) || brush.style() != Qt::SolidPattern ||
        brush.color().alpha() != 255)
        return false;
    // Where the row stands does not matter, only its size and the room around it.
    const Drawn now{mOuterRect.size(),
                    mRect.translated(-mOuterRect.topLeft()),
                    mFont,
                    brush.color(),
                    mParentLegend->iconSize(),
                    mParentLegend->iconTextPadding(),
                    ratio,
                    target->dotsPerMeterX(),
                    target->dotsPerMeterY(),
                    target->format(),
                    painter->renderHints(),
                    fraction};
    if (now != drawn_ || image_.isNull()) {
        // Drawn at the row's own place, in an image that covers its outer rectangle.
        image_ = QImage(mOuterRect.size() * static_cast<int>(ratio), target->format());
        image_.setDevicePixelRatio(ratio);
        image_.setDotsPerMeterX(target->dotsPerMeterX());
        image_.setDotsPerMeterY(target->dotsPerMeterY());
        image_.fill(brush.color());
        QCPPainter rowPainter(&image_);
        rowPainter.setModes(painter->modes());
        rowPainter.setRenderHints(painter->renderHints());
        rowPainter.setAntialiasing(painter->antialiasing());
        rowPainter.setWorldTransform(QTransform::fromTranslate(fraction.x() - mOuterRect.left(),
                                                               fraction.y() - mOuterRect.top()));
        drawRow(&rowPainter);
        drawn_ = now;
    }
    // At whole pixels once the painter's shift is added: a plain copy.
    painter->drawImage(QPointF(mOuterRect.topLeft()) - fraction, image_);
    return true;
}

void LegendRowItem::drawRow(QCPPainter* painter) const {
    const QColor colour = toQColor(row_.colour);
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
                                textWidth() + 2 * kPlatePadding, mRect.height()),
                          ChartStyle::contrast(plate, colour) >= kMinContrast ? plate
                                                                              : QColor(Qt::black));
    }
    painter->setPen(colour);
    // Centred on the row as a single line of text is.
    const double top = textRect.top() + (textRect.height() - QFontMetricsF(mFont).height()) / 2;
    painter->drawStaticText(QPointF(textRect.left(), top), text_);
}

} // namespace chart
