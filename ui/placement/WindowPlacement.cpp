#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

// One axis: the start and length of the window against those of the available area.
void fit(int& start, int& length, int areaStart, int areaLength) {
    if (start >= areaStart && start + length <= areaStart + areaLength)
        return;
    length = std::min(length, areaLength);
    // The start (left edge, or the top with the title bar) is kept on screen before the end.
    start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect place(const QRect& frame, const QRect& available) {
    if (available.isEmpty() || available.contains(frame))
        return frame;
    int x = frame.x();
    int y = frame.y();
    int width = frame.width();
    int height = frame.height();
    fit(x, width, available.x(), available.width());
    fit(y, height, available.y(), available.height());
    return {x, y, width, height};
}

} // namespace WindowPlacement
