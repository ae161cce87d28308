// Where a window goes when the geometry it asks for does not fit the screen's available area:
// moved so that as much of it as possible shows, its title bar first, and shrunk only along a
// side that cannot fit at all. A window that fits stays exactly where it asked to be.
#pragma once

#include <QRect>

namespace WindowPlacement {

// `frame` is the outer geometry, frame included; so is the result.
QRect place(const QRect& frame, const QRect& available);

} // namespace WindowPlacement
