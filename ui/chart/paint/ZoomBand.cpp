#include "ZoomBand.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chart {

namespace {

// Rows a strip may span. Qt's raster engine hands a fill of more than about a hundred spans
// (a smoothed rectangle makes up to three a row) to its worker threads and waits for them; for a
// band over a plot, waking them costs far more than the fill does, on every frame of a drag.
constexpr int kStripRows = 30;

} // namespace

void ZoomBand::draw(QCPPainter* painter) {
    if (!mActive)
        return;
    // The corners the library's rectangle is filled between, whichever way the drag went.
    const double left = std::min(mRect.x(), mRect.x() + mRect.width());
    const double right = std::max(mRect.x(), mRect.x() + mRect.width());
    const double top = std::min(mRect.y(), mRect.y() + mRect.height());
    const double bottom = std::max(mRect.y(), mRect.y() + mRect.height());
    const QTransform device = painter->deviceTransform();
    // Strips meet on whole device pixels, so that every pixel row lies in exactly one of them and
    // gets what the whole rectangle gives it. Where a border cannot be placed exactly there, the
    // rectangle is filled whole.
    // Unsmoothed under a shift by a fraction of a pixel, the library's whole-pixel rectangle
    // is moved by the whole part of the shift alone, where a strip would be rounded.
    const bool wholeShift =
        device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy());
    bool inStrips = mBrush.style() != Qt::NoBrush && device.type() <= QTransform::TxScale &&
                    device.m22() > 0 && (painter->antialiasing() || wholeShift);
    std::vector<double> borders{top};
    if (inStrips) {
        const double deviceTop = device.m22() * top + device.dy();
        const double deviceBottom = device.m22() * bottom + device.dy();
        for (double row = std::floor(deviceTop) + kStripRows; row < deviceBottom;
             row += kStripRows) {
            const double border = (row - device.dy()) / device.m22();
            if (device.m22() * border + device.dy() != row) {
                inStrips = false;
                break;
            }
            borders.push_back(border);
        }
    }
    borders.push_back(bottom);
    if (inStrips && borders.size() > 2) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(mBrush);
        for (std::size_t i = 0; i + 1 < borders.size(); ++i)
            painter->drawRect(QRectF(left, borders[i], right - left, borders[i + 1] - borders[i]));
        painter->setBrush(Qt::NoBrush);
    } else {
        painter->setBrush(mBrush);
    }
    painter->setPen(mPen);
    painter->drawRect(mRect);
}

} // namespace chart
