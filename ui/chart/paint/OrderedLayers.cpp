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
#include <optional>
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

// A share's image, clear but for the tiles its marks name: those it drew on last.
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

// A consecutive run of items that one thread draws in order, onto the painter (the first share)
// or into a layer. Other threads may take items off its end while it draws.
struct Share {
    // The next item to draw in the bottom half and one past the last in the top.
    std::atomic<std::uint64_t> range{0};
    // Where the share began, which orders the layers.
    std::size_t start = 0;
    Layer* layer = nullptr;
    uchar* bits = nullptr;
    bool drawn = false;

    static std::uint64_t pack(std::size_t first, std::size_t end) {
        return (std::uint64_t{end} << 32) | first;
    }
    static std::size_t first(std::uint64_t range) { return range & 0xFFFFFFFFu; }
    static std::size_t end(std::uint64_t range) { return range >> 32; }

    // False without the memory for the layer's pixels.
    bool fit(Layer& to, QSize size, double ratio) {
        bool sizeChanged = false;
        if (!to.pixels.fit(size, ratio, sizeChanged))
            return false;
        to.fresh = to.fresh || sizeChanged;
        layer = &to;
        // Taken once here, before the share is drawn: asking an image for its pixels on several
        // threads at once would race on its bookkeeping.
        bits = to.pixels.image.bits();
        return true;
    }

    void begin(std::size_t first, std::size_t end) {
        start = first;
        range.store(pack(first, end), std::memory_order_release);
    }

    // Takes the next item, unless none is left.
    std::optional<std::size_t> next() {
        std::uint64_t r = range.load(std::memory_order_acquire);
        while (first(r) < end(r))
            if (range.compare_exchange_weak(r, r + 1, std::memory_order_acq_rel))
                return first(r);
        return std::nullopt;
    }
};

// What comes before each item's weight, and the whole: weights of [a, b) sum to s[b] - s[a].
std::vector<std::uint64_t> summed(std::span<const std::size_t> weights) {
    std::vector<std::uint64_t> sums(weights.size() + 1, 0);
    for (std::size_t i = 0; i < weights.size(); ++i)
        sums[i + 1] = sums[i] + weights[i] + 1;
    return sums;
}

Layers& kept() {
    static Layers layers;
    return layers;
}

// Consecutive shares of about equal weight, none empty: the first item of each, and the end.
// `before` is what summed() gives.
std::vector<std::size_t> cut(const std::vector<std::uint64_t>& before, std::size_t shares) {
    const std::size_t items = before.size() - 1;
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < items; ++i)
        // A share ends once it holds its part of the whole.
        if (i > starts.back() && before[i] * shares >= before.back() * starts.size())
            starts.push_back(i);
    starts.push_back(items);
    return starts;
}

} // namespace

std::size_t maxThreads() {
    // Past this, laying the images over each other costs more than the threads save.
    constexpr std::size_t kMost = 16;
    return std::min(kMost, FrameThreads::shared().count());
}

bool paint(QPainter* painter, std::span<const std::size_t> weights, int penPixels,
           const Draw& draw) {
    const std::size_t threads = std::min(maxThreads(), weights.size());
    QPaintDevice* device = painter->device();
    const QPaintEngine* engine = painter->paintEngine();
    if (threads < 2 || device == nullptr || engine == nullptr ||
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
    const std::vector<std::uint64_t> weightBefore = summed(weights);
    const std::vector<std::size_t> starts = cut(weightBefore, threads);
    const std::size_t workers = starts.size() - 1;
    // Shares beyond the first ones are taken by threads that ran out of work of their own.
    const std::size_t most = workers + workers / 2;
    std::vector<Layer>& layers = kept().layers;
    if (layers.size() < most - 1)
        layers.resize(most - 1);
    bool laidAfresh = false;
    if (!kept().laid.fit(size, ratio, laidAfresh))
        return false;
    // Share s > 0 draws into layers[s - 1]; the first ones are fitted here, so that a lack of
    // memory shows before anything is drawn.
    std::vector<Share> shares(most);
    for (std::size_t s = 1; s < workers; ++s)
        if (!shares[s].fit(layers[s - 1], size, ratio))
            return false;
    for (std::size_t s = 0; s < workers; ++s)
        shares[s].begin(starts[s], starts[s + 1]);
    std::atomic<std::size_t> taken = workers;
    const auto stride = static_cast<std::size_t>(kept().laid.image.bytesPerLine());
    const auto row = [stride](uchar* bits, int y) {
        return reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * stride);
    };
    // The pixels of a tile, a row at a time: [x, end) of row y.
    const auto forTile = [&](int column, int tileRow, const auto& f) {
        const int x = column * TileMarks::kTile;
        const int end = std::min(size.width(), x + TileMarks::kTile);
        const int bottom = std::min(size.height(), (tileRow + 1) * TileMarks::kTile);
        for (int y = tileRow * TileMarks::kTile; y < bottom; ++y)
            f(y, x, end);
    };

    const QTransform toDevice = painter->deviceTransform();
    const QPainter::RenderHints hints = painter->renderHints();
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    // Rounding and a pen's caps stay within this of a segment's box.
    const double margin = penPixels + 2;
    // Draws the items of share s as they come, on the thread of `worker`.
    const auto drawShare = [&](std::size_t s, std::size_t worker) {
        Share& share = shares[s];
        if (s == 0) {
            while (const auto item = share.next())
                draw(painter, *item, worker, nullptr);
            return;
        }
        Layer& layer = layers[s - 1];
        TileMarks& marks = layer.marks;
        if (layer.fresh) {
            std::memset(share.bits, 0, stride * static_cast<std::size_t>(size.height()));
            layer.fresh = false;
        } else {
            for (int r = 0; r < marks.rows(); ++r)
                for (int c = 0; c < marks.columns(); ++c)
                    if (marks.marked(c, r))
                        forTile(c, r, [&](int y, int x, int end) {
                            std::memset(row(share.bits, y) + x, 0,
                                        4 * static_cast<std::size_t>(end - x));
                        });
        }
        marks.reset(size, toDevice, margin);
        QPainter own(&layer.pixels.image);
        own.setRenderHints(hints);
        own.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
        own.setWorldTransform(painter->worldTransform());
        own.setPen(pen);
        own.setBrush(brush);
        while (const auto item = share.next())
            draw(&own, *item, worker, &marks);
        marks.flush();
        share.drawn = true;
    };
    // Takes the back half, by weight, of the share with the most left to draw: a thread that
    // waits less than the others does not leave the frame waiting for the slowest. Shares a
    // thread has begun come first; one that none has begun yet is likely about to be, and is
    // split only when nothing else is left.
    const auto steal = [&]() -> std::optional<std::size_t> {
        std::size_t s = most;
        for (;;) {
            std::size_t victim = most;
            std::uint64_t left = 0;
            std::uint64_t range = 0;
            bool begun = false;
            const std::size_t shown = std::min(most, taken.load(std::memory_order_acquire));
            for (std::size_t v = 0; v < shown; ++v) {
                const std::uint64_t r = shares[v].range.load(std::memory_order_acquire);
                const std::size_t b = Share::first(r);
                const std::size_t e = Share::end(r);
                if (e < b + 2)
                    continue;
                // Read after the range: a share's start is set before its range.
                const bool started = b > shares[v].start;
                const std::uint64_t weight = weightBefore[e] - weightBefore[b];
                if ((started && !begun) || (started == begun && weight > left)) {
                    victim = v;
                    left = weight;
                    range = r;
                    begun = started;
                }
            }
            if (victim == most)
                return std::nullopt;
            if (s == most) {
                s = taken.fetch_add(1, std::memory_order_acq_rel);
                if (s >= most || !shares[s].fit(layers[s - 1], size, ratio))
                    return std::nullopt;
            }
            const std::size_t b = Share::first(range);
            const std::size_t e = Share::end(range);
            // The victim keeps at least one item, the thief takes at least one.
            const auto half = std::upper_bound(
                weightBefore.begin() + static_cast<std::ptrdiff_t>(b) + 1,
                weightBefore.begin() + static_cast<std::ptrdiff_t>(e), weightBefore[b] + left / 2);
            const auto mid = static_cast<std::size_t>(half - weightBefore.begin()) - 1;
            const std::size_t cutAt = std::clamp(mid, b + 1, e - 1);
            if (shares[victim].range.compare_exchange_strong(range, Share::pack(b, cutAt),
                                                             std::memory_order_acq_rel)) {
                shares[s].begin(cutAt, e);
                return s;
            }
        }
    };
    FrameThreads::shared().run(workers, [&](std::size_t worker) {
        drawShare(worker, worker);
        while (const auto more = steal())
            drawShare(*more, worker);
    });

    // The layers drawn on, in the order of their items.
    std::vector<const Share*> order;
    for (std::size_t s = 1; s < most; ++s)
        if (shares[s].drawn)
            order.push_back(&shares[s]);
    std::sort(order.begin(), order.end(),
              [](const Share* a, const Share* b) { return a->start < b->start; });
    // Each pixel of a tile any layer drew on, as the last of them left it, in bands of rows,
    // one band a thread.
    const TileMarks& grid = order.front()->layer->marks;
    const auto tile = [&grid](int c, int r) {
        return static_cast<std::size_t>(r * grid.columns() + c);
    };
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(grid.columns() * grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.columns(); ++c)
            for (const Share* share : order)
                marked[tile(c, r)] |= share->layer->marks.marked(c, r) ? 1 : 0;
    const auto anyMarked = [&](int c, int r) { return marked[tile(c, r)] != 0; };
    uchar* const laid = kept().laid.image.bits();
    const std::size_t bands = std::min<std::size_t>(maxThreads(), std::size_t(size.height()));
    FrameThreads::shared().run(bands, [&](std::size_t band) {
        const auto height = static_cast<std::size_t>(size.height());
        const int top = static_cast<int>(band * height / bands);
        const int end = static_cast<int>((band + 1) * height / bands);
        for (int y = top; y < end; ++y) {
            const int r = y / TileMarks::kTile;
            std::uint32_t* __restrict out = row(laid, y);
            for (int c = 0; c < grid.columns(); ++c) {
                if (!anyMarked(c, r))
                    continue;
                const int x = c * TileMarks::kTile;
                const int stop = std::min(size.width(), x + TileMarks::kTile);
                std::memset(out + x, 0, 4 * static_cast<std::size_t>(stop - x));
                for (const Share* share : order) {
                    if (!share->layer->marks.marked(c, r))
                        continue;
                    const std::uint32_t* __restrict in = row(share->bits, y);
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
