/*
 * Keeps an element's drawing as an image and repeats it while the painter's state matches the one
 * it was made for. A call first turns down painters that a pixel copy can't serve, then redraws
 * the image if that state differs or forget() has emptied it, and finally copies it. On false the
 * caller has to draw the element itself.
 */
#include "CopiedDrawing.h"

#include <cmath>

namespace chart {

bool CopiedDrawing::paint(QCPPainter* painter, const QRect& area, const QColor& backdrop,
                          const std::function<void(QCPPainter*)>& draw) {
    QPaintDevice* device = painter->device();
    if (device == nullptr || device->devType() != QInternal::Image ||
        painter->modes().testFlag(QCPPainter::pmVectorized) ||
        painter->worldTransform().type() > QTransform::TxTranslate || backdrop.alpha() != 255 ||
        area.isEmpty())
        return false;
    const auto* screen = static_cast<const QImage*>(device);
    const double ratio = screen->devicePixelRatio();
    // The ratio sizes the image as an int: 100 by 20 at ratio 2 takes 200 by 40 pixels, but 1.5
    // would be cut to 1.
    if (ratio != std::round(ratio))
        return false;
    const QPointF shift(painter->worldTransform().dx(), painter->worldTransform().dy());
    // Of the shift only the fraction is compared, so whole-pixel moves reuse the image. With shift
    // 10.5 and the area's left at 20, the copy lands at 20 - 0.5 + 10.5 = 30.
    const Target now{area.size(),
                     backdrop,
                     ratio,
                     screen->dotsPerMeterX(),
                     screen->dotsPerMeterY(),
                     screen->format(),
                     painter->renderHints(),
                     painter->modes(),
                     painter->antialiasing(),
                     shift - QPointF(std::floor(shift.x()), std::floor(shift.y()))};
    if (now != target_ || image_.isNull()) {
        image_ = QImage(area.size() * static_cast<int>(ratio), screen->format());
        image_.setDevicePixelRatio(ratio);
        image_.setDotsPerMeterX(screen->dotsPerMeterX());
        image_.setDotsPerMeterY(screen->dotsPerMeterY());
        image_.fill(backdrop);
        QCPPainter own(&image_);
        own.setModes(painter->modes());
        own.setRenderHints(painter->renderHints());
        own.setAntialiasing(painter->antialiasing());
        // The element draws at its own place, which lands on the image's corner.
        own.setWorldTransform(QTransform::fromTranslate(now.fraction.x() - area.left(),
                                                        now.fraction.y() - area.top()));
        own.setFont(painter->font());
        own.setPen(painter->pen());
        own.setBrush(painter->brush());
        draw(&own);
        target_ = now;
    }
    // At whole pixels once the painter's shift is added: a plain copy.
    painter->drawImage(QPointF(area.topLeft()) - now.fraction, image_);
    return true;
}

} // namespace chart
