// The chart's lowest paint buffer, filled with the chart's own opaque background in place of
// transparency and kept without alpha: the screen takes it as a plain copy, no pixel blended.
#pragma once

#include <QColor>
#include <QImage>
#include <memory>
#include <qcustomplot.h>

namespace chart {

class OpaquePaintBuffer : public QCPAbstractPaintBuffer {
public:
    OpaquePaintBuffer(const QSize& size, double devicePixelRatio);

    // What a clear fills the buffer with, whatever colour the plot asks for.
    void setBackground(const QColor& colour) { background_ = colour; }

    QCPPainter* startPainting() override;
    void draw(QCPPainter* painter) const override;
    void clear(const QColor& colour) override;

protected:
    void reallocateBuffer() override;

private:
    QColor background_ = Qt::white;
    // The pixels stay when the buffer shrinks or grows back, so that resizing the chart neither
    // allocates nor touches fresh pages on every step.
    std::unique_ptr<uchar[]> pixels_;
    qsizetype capacity_ = 0;
    QImage image_;
};

} // namespace chart
