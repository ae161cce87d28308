/*
 * Wraps one block of pixels in an image that the plot paints into and then copies to the screen; a
 * resize rewraps the block, leaving stale pixels until the next clear.
 */
#include "OpaquePaintBuffer.h"

#include <QPainter>
#include <algorithm>

namespace chart {

OpaquePaintBuffer::OpaquePaintBuffer(const QSize& size, double devicePixelRatio)
    : QCPAbstractPaintBuffer(size, devicePixelRatio) {
    // The base constructor cannot reach this override, so the first image is made here.
    OpaquePaintBuffer::reallocateBuffer();
}

QCPPainter* OpaquePaintBuffer::startPainting() {
    return new QCPPainter(&image_);
}

void OpaquePaintBuffer::draw(QCPPainter* painter) const {
    if (painter == nullptr || !painter->isActive())
        return;
    // An image without alpha goes to the screen as a plain copy of its rows.
    painter->drawImage(0, 0, image_);
}

void OpaquePaintBuffer::clear(const QColor& colour) {
    Q_UNUSED(colour)
    image_.fill(background_);
}

void OpaquePaintBuffer::reallocateBuffer() {
    setInvalidated();
    // 300 x 200 at ratio 1.5 gives 450 x 300 pixels, 1800 bytes a row, 540000 in all.
    const QSize pixels = (QSizeF(mSize) * mDevicePixelRatio).toSize();
    const qsizetype bytesPerLine = qsizetype{4} * std::max(0, pixels.width());
    const qsizetype bytes = bytesPerLine * std::max(0, pixels.height());
    if (bytes > capacity_) {
        pixels_ = std::make_unique<uchar[]>(static_cast<std::size_t>(bytes));
        capacity_ = bytes;
    }
    // The image only borrows the block, so it must be rewrapped whenever the block is replaced.
    image_ =
        QImage(pixels_.get(), pixels.width(), pixels.height(), bytesPerLine, QImage::Format_RGB32);
    image_.setDevicePixelRatio(mDevicePixelRatio);
}

} // namespace chart
