// Draws a sequence of items, each with opaque pens and no smoothing, on several threads at once:
// the first share of items straight onto the painter, every later share into a clear image of the
// device's size, and those images laid over it in order. The pixels are those of drawing the
// items one after another: each pixel ends as the last item that covers it left it.
#pragma once

#include "TileMarks.h"

#include <QPainter>
#include <cstddef>
#include <functional>
#include <span>

namespace chart::ordered_layers {

// Draws `item` onto `painter`; `thread` numbers the thread that draws it, from 0, so that each can
// keep scratch of its own. Items drawn onto one painter come in order, from one thread. Drawing
// into an image it marks every stroke's box on `marks` (the pen's width is in the margin
// already); on the painter itself `marks` is null.
using Draw =
    std::function<void(QPainter* painter, std::size_t item, std::size_t thread, TileMarks* marks)>;

// The threads paint() draws on at most, and so the scratch a caller needs.
std::size_t maxThreads();

// Draws items [0, weights.size()) in order, cut into shares of about equal weight, one a thread;
// a thread that is done takes the back half of the share with the most left. Returns false,
// drawing nothing, where layers could not give the same pixels or would not pay: a painter that
// is not a raster one onto an image or pixmap, a transform other than a shift, an opacity or a
// way of composing other than painting over, fewer than two items, one thread, or no memory for
// the images. The caller then draws them one after another. An exception from `draw` is thrown
// again here once every thread has stopped.
// `penPixels` is the widest pen's width in device pixels.
bool paint(QPainter* painter, std::span<const std::size_t> weights, int penPixels,
           const Draw& draw);

} // namespace chart::ordered_layers
