#include "OrderedLayers.h"

#include "FrameThreads.h"

#include <QImage>
#include <QPaintEngine>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace chart::ordered_layers {

namespace {

// An image of the device's size and ratio that painting with alpha can use, over pixels that stay
// when it shrinks or grows back, so that resizing the chart neither allocates nor touches fresh
// pages on every step.
struct Pixels {
    std::unique_ptr<uchar[]> bytes;
    std::size_t capacity = 0;
    QImage image;

    // False without the memory; `fresh` when the pixels are not those of the last frame.
    bool fit(QSize size, double ratio, bool& fresh) {
        fresh = image.size() != size;
        if (!fresh) {
            if (image.devicePixelRatio() != ratio)
                image.setDevicePixelRatio(ratio);
            return true;
        }
        image = QImage();
        const std::size_t bytesPerLine = 4 * static_cast<std::size_t>(size.width());
        const std::size_t need = bytesPerLine * static_cast<std::size_t>(size.height());
        if (need > capacity) {
            bytes.reset();
            capacity = 0;
            bytes.reset(new (std::nothrow) uchar[need]);
            if (!bytes)
                return false;
            capacity = need;
        }
        image = QImage(bytes.get(), size.width(), size.height(),
                       static_cast<qsizetype>(bytesPerLine), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        return !image.isNull();
    }
};

// A group's image, clear but for the tiles its marks name: those it drew on last.
struct Layer {
    Pixels pixels;
    TileMarks marks;
    // The pixels are not those of the last frame: all of them are cleared first.
    bool fresh = true;
};

// The layers and the image they are laid into, kept from frame to frame; one frame at a time
// uses them.
struct Layers {
    std::mutex busy;
    std::vector<Layer> layers;
    Pixels laid;
};

Layers& kept() {
    static Layers layers;
    return layers;
}

// Consecutive groups of about equal weight, none empty: the first item of each, and the end.
std::vector<std::size_t> cut(std::span<const std::size_t> weights, std::size_t groups) {
    std::uint64_t total = 0;
    for (const std::size_t w : weights)
        total += w + 1;
    std::vector<std::size_t> starts{0};
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // A group ends once it holds its share of the whole.
        if (i > starts.back() && sum * groups >= total * starts.size())
            starts.push_back(i);
        sum += weights[i] + 1;
    }
    starts.push_back(weights.size());
    return starts;
}

} // namespace

std::size_t maxGroups() {
    // Past this, laying the images over each other costs more than the threads save.
    constexpr std::size_t kMost = 16;
    return std::min(kMost, FrameThreads::shared().count());
}

bool paint(QPainter* painter, std::span<const std::size_t> weights, int penPixels,
           const Draw& draw) {
    const std::size_t groups = std::min(maxGroups(), weights.size());
    QPaintDevice* device = painter->device();
    const QPaintEngine* engine = painter->paintEngine();
    if (groups < 2 || device == nullptr || engine == nullptr ||
        engine->type() != QPaintEngine::Raster ||
        painter->worldTransform().type() > QTransform::TxTranslate || painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QSize size;
    if (device->devType() == QInternal::Image)
        size = static_cast<const QImage*>(device)->size();
    else if (device->devType() == QInternal::Pixmap)
        size = static_cast<const QPixmap*>(device)->size();
    else
        return false;
    // Whole device pixels to a logical one, so that the images are laid on at one to one.
    const double ratio = device->devicePixelRatioF();
    if (ratio != std::round(ratio) || size.isEmpty())
        return false;

    std::unique_lock lock(kept().busy, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    const std::vector<std::size_t> starts = cut(weights, groups);
    const std::size_t layered = starts.size() - 2;
    std::vector<Layer>& layers = kept().layers;
    if (layers.size() < layered)
        layers.resize(layered);
    bool fresh = false;
    if (!kept().laid.fit(size, ratio, fresh))
        return false;
    const QTransform toDevice = painter->deviceTransform();
    for (std::size_t i = 0; i < layered; ++i) {
        Layer& layer = layers[i];
        if (!layer.pixels.fit(size, ratio, fresh))
            return false;
        layer.fresh = layer.fresh || fresh;
    }
    // Rows are reached from each image's first address, taken here once: asking an image for a
    // row on several threads at once would race on its bookkeeping.
    std::vector<uchar*> bits(layered + 1);
    for (std::size_t i = 0; i < layered; ++i)
        bits[i] = layers[i].pixels.image.bits();
    bits[layered] = kept().laid.image.bits();
    const auto stride = static_cast<std::size_t>(kept().laid.image.bytesPerLine());
    const auto row = [&](std::size_t image, int y) {
        return reinterpret_cast<std::uint32_t*>(bits[image] + static_cast<std::size_t>(y) * stride);
    };
    // The pixels of a tile, a row at a time: [x, end) of row y.
    const auto forTile = [&](int column, int tileRow, const auto& f) {
        const int x = column * TileMarks::kTile;
        const int end = std::min(size.width(), x + TileMarks::kTile);
        const int bottom = std::min(size.height(), (tileRow + 1) * TileMarks::kTile);
        for (int y = tileRow * TileMarks::kTile; y < bottom; ++y)
            f(y, x, end);
    };

    const QPainter::RenderHints hints = painter->renderHints();
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    // Rounding and a pen's caps stay within this of a segment's box.
    const double margin = penPixels + 2;
    FrameThreads::shared().run(starts.size() - 1, [&](std::size_t group) {
        if (group == 0) {
            for (std::size_t item = starts[0]; item < starts[1]; ++item)
                draw(painter, item, 0, nullptr);
            return;
        }
        Layer& layer = layers[group - 1];
        TileMarks& marks = layer.marks;
        if (layer.fresh) {
            std::memset(bits[group - 1], 0, stride * static_cast<std::size_t>(size.height()));
            marks.reset(size, toDevice, margin);
            layer.fresh = false;
        }
        for (int r = 0; r < marks.rows(); ++r)
            for (int c = 0; c < marks.columns(); ++c)
                if (marks.marked(c, r))
                    forTile(c, r, [&](int y, int x, int end) {
                        std::memset(row(group - 1, y) + x, 0,
                                    4 * static_cast<std::size_t>(end - x));
                    });
        marks.reset(size, toDevice, margin);
        QPainter own(&layer.pixels.image);
        own.setRenderHints(hints);
        own.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
        own.setWorldTransform(painter->worldTransform());
        own.setPen(pen);
        own.setBrush(brush);
        for (std::size_t item = starts[group]; item < starts[group + 1]; ++item)
            draw(&own, item, group, &marks);
        marks.flush();
    });

    // Each pixel of a tile any layer drew on, as the last of them left it, in bands of rows,
    // one band a thread.
    const TileMarks& grid = layers[0].marks;
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(grid.columns() * grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            for (std::size_t g = 0; g < layered && !marked[std::size_t(r * grid.columns() + c)];
                 ++g)
                marked[std::size_t(r * grid.columns() + c)] = layers[g].marks.marked(c, r);
    const auto anyMarked = [&](int c, int r) {
        return marked[static_cast<std::size_t>(r * grid.columns() + c)] != 0;
    };
    const std::size_t bands = std::min<std::size_t>(maxGroups(), std::size_t(size.height()));
    FrameThreads::shared().run(bands, [&](std::size_t band) {
        const auto height = static_cast<std::size_t>(size.height());
        const int top = static_cast<int>(band * height / bands);
        const int end = static_cast<int>((band + 1) * height / bands);
        for (int y = top; y < end; ++y) {
            const int r = y / TileMarks::kTile;
            std::uint32_t* __restrict out = row(layered, y);
            for (int c = 0; c < grid.columns(); ++c) {
                if (!anyMarked(c, r))
                    continue;
                const int x = c * TileMarks::kTile;
                const int stop = std::min(size.width(), x + TileMarks::kTile);
                std::memset(out + x, 0, 4 * static_cast<std::size_t>(stop - x));
                for (std::size_t g = 0; g < layered; ++g) {
                    if (!layers[g].marks.marked(c, r))
                        continue;
                    const std::uint32_t* __restrict in = row(g, y);
                    for (int i = x; i < stop; ++i)
                        out[i] = (in[i] >> 24) != 0 ? in[i] : out[i];
                }
            }
        }
    });
    painter->save();
    painter->resetTransform();
    // Each stretch of marked tiles along a tile row in one copy.
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns();) {
            if (!anyMarked(c, r)) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < grid.columns() && anyMarked(c, r))
                ++c;
            const QRect source = QRect(first * TileMarks::kTile, r * TileMarks::kTile,
                                       (c - first) * TileMarks::kTile, TileMarks::kTile) &
                                 QRect(QPoint(0, 0), size);
            painter->drawImage(
                QRectF(QPointF(source.topLeft()) / ratio, QSizeF(source.size()) / ratio),
                kept().laid.image, QRectF(source));
        }
    painter->restore();
    return true;
}

} // namespace chart::ordered_layers
