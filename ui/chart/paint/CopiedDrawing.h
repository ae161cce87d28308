// What a chart element drew, kept as an image and copied onto the screen's paint buffer while
// the element stays as it was. Copies only where the copy gives the very pixels drawing would.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <functional>
#include <qcustomplot.h>

namespace chart {

class CopiedDrawing {
public:
    // Paints onto `painter` what `draw` paints within `area` over an opaque `backdrop`, and
    // returns true; `draw` runs only after forget() or when the painter differs from last time.
    // Returns false, painting nothing, where only drawing gives the right pixels: a vector
    // export, a device other than an image, a fractional scale, a rotation, a see-through
    // backdrop.
    bool paint(QCPPainter* painter, const QRect& area, const QColor& backdrop,
               const std::function<void(QCPPainter*)>& draw);
    // The element has changed: what was kept is drawn again when it is next asked for.
    void forget() { image_ = QImage(); }

private:
    // What the kept image was drawn for, besides the element itself.
    struct Target {
        QSize size;
        QColor backdrop;
        double devicePixelRatio = 0;
        int dotsPerMeterX = 0;
        int dotsPerMeterY = 0;
        QImage::Format format = QImage::Format_Invalid;
        QPainter::RenderHints hints;
        QCPPainter::PainterModes modes;
        bool antialiasing = false;
        // Smoothed painting is shifted by half a pixel; the image keeps the same fraction.
        QPointF fraction;
        bool operator==(const Target&) const = default;
    };

    Target target_;
    QImage image_;
};

} // namespace chart
