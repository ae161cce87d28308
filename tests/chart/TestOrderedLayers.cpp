// Drawing on several threads: the frame's threads run every item once, and lines drawn in
// ordered layers give the very pixels of drawing them one after another.
#include "FrameThreads.h"
#include "OrderedLayers.h"

#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <random>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Seeded polylines in opaque colours: long and short strokes, some leaving the image.
struct Lines {
    std::vector<std::vector<QPointF>> points;
    std::vector<QColor> colours;

    Lines(std::size_t count, std::size_t length, QSizeF area, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> x(-30, area.width() + 30);
        std::uniform_real_distribution<double> y(-30, area.height() + 30);
        std::uniform_real_distribution<double> step(-12, 12);
        std::uniform_int_distribution<int> channel(0, 255);
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<QPointF>& line = points.emplace_back();
            QPointF at(x(random), y(random));
            for (std::size_t k = 0; k < length; ++k) {
                line.push_back(at);
                // Now and then a jump across the image, mostly short steps.
                at = k % 17 == 16 ? QPointF(x(random), y(random))
                                  : at + QPointF(std::abs(step(random)) / 4, step(random));
            }
            colours.push_back(QColor(channel(random), channel(random), channel(random)));
        }
    }
};

void drawLine(QPainter* painter, const Lines& lines, std::size_t item, int width,
              chart::TileMarks* marks) {
    QPen pen(lines.colours[item], width);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const std::vector<QPointF>& line = lines.points[item];
    painter->drawPolyline(line.data(), static_cast<int>(line.size()));
    if (marks)
        for (std::size_t k = 1; k < line.size(); ++k)
            marks->mark(line[k - 1], line[k]);
}

// The painter state under which both ways draw: clipped and shifted as a chart's layer may be.
void prepare(QPainter& painter, bool clipped, QPointF shift) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(shift);
    if (clipped)
        painter.setClipRect(QRect(13, 9, 180, 120));
}

} // namespace

class TestOrderedLayers : public QObject {
    Q_OBJECT

private slots:
    void everyItemRunsOnce_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("items");
        QTest::newRow("one item") << 4 << 1;
        QTest::newRow("fewer items than threads") << 8 << 3;
        QTest::newRow("many items") << 4 << 1000;
        QTest::newRow("no other thread") << 0 << 20;
    }

    // Job after job, each item runs exactly once, item 0 on the caller's thread.
    void everyItemRunsOnce() {
        QFETCH(int, threads);
        QFETCH(int, items);
        chart::FrameThreads pool(static_cast<std::size_t>(threads));
        QCOMPARE(pool.count(), static_cast<std::size_t>(threads) + 1);
        for (int job = 0; job < 2000; ++job) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(items));
            std::thread::id first;
            pool.run(runs.size(), [&](std::size_t i) {
                if (i == 0)
                    first = std::this_thread::get_id();
                runs[i].fetch_add(1);
            });
            QCOMPARE(first, std::this_thread::get_id());
            for (const std::atomic<int>& r : runs)
                QCOMPARE(r.load(), 1);
        }
    }

    // A throwing item is thrown again by run(), after every other item has run.
    void anItemsExceptionReachesTheCaller() {
        chart::FrameThreads pool(3);
        std::atomic<int> ran = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pool.run(50, [&](std::size_t i) {
            ran.fetch_add(1);
            if (i == 17)
                throw std::runtime_error("item 17");
        }));
        QCOMPARE(ran.load(), 50);
        // The threads go on serving.
        ran = 0;
        pool.run(10, [&](std::size_t) { ran.fetch_add(1); });
        QCOMPARE(ran.load(), 10);
    }

    // Under an address-space limit, the frame's threads leave the limit to the program's own
    // memory: each thread that allocates would reserve an allocator arena of 64 MiB.
    void threadsLeaveAnAddressSpaceLimitToThePoints() {
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        QVERIFY(pages > 0);
        const std::size_t used = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        constexpr std::size_t kMiB = 1024 * 1024;
        rlimit limited = saved;
        limited.rlim_cur = used + 400 * kMiB;
        QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
        bool allocated = false;
        {
            chart::FrameThreads pool(chart::FrameThreads::wanted());
            // Every thread at once, so that each allocates as a thread of its own.
            std::latch together(static_cast<std::ptrdiff_t>(pool.count()));
            pool.run(pool.count(), [&](std::size_t) {
                together.arrive_and_wait();
                std::vector<char> scratch(4096, 1);
                QVERIFY(scratch.back() == 1);
            });
            // Room such as a series reserves for its points.
            void* room = mmap(nullptr, 300 * kMiB, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            allocated = room != MAP_FAILED;
            if (allocated)
                munmap(room, 300 * kMiB);
        }
        setrlimit(RLIMIT_AS, &saved);
        QVERIFY(allocated);
    }

    void layersGiveThePixelsOfDrawingInOrder_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("length");
        QTest::newRow("opaque buffer")
            << QImage::Format_RGB32 << 1 << 1 << false << QPointF() << 40 << 300;
        QTest::newRow("clipped and shifted")
            << QImage::Format_RGB32 << 1 << 1 << true << QPointF(7, -3) << 40 << 300;
        QTest::newRow("with alpha")
            << QImage::Format_ARGB32_Premultiplied << 1 << 1 << true << QPointF() << 25 << 500;
        QTest::newRow("two items")
            << QImage::Format_RGB32 << 1 << 1 << false << QPointF() << 2 << 2000;
        QTest::newRow("many short lines")
            << QImage::Format_RGB32 << 1 << 1 << true << QPointF() << 300 << 12;
        QTest::newRow("twice the scale, two-pixel pens")
            << QImage::Format_RGB32 << 2 << 2 << true << QPointF(1, 2) << 30 << 200;
        QTest::newRow("three-pixel pens")
            << QImage::Format_RGB32 << 1 << 3 << false << QPointF() << 30 << 200;
    }

    // The same lines drawn one after another and through layers give the same image; drawn
    // again with other lines, the layers keep nothing of the first.
    void layersGiveThePixelsOfDrawingInOrder() {
        QFETCH(QImage::Format, format);
        QFETCH(int, ratio);
        QFETCH(int, width);
        QFETCH(bool, clipped);
        QFETCH(QPointF, shift);
        QFETCH(int, items);
        QFETCH(int, length);
        const QSize size(230 * ratio, 170 * ratio);
        for (const unsigned seed : {1u, 2u}) {
            const Lines lines(static_cast<std::size_t>(items), static_cast<std::size_t>(length),
                              QSizeF(230, 170), seed);
            QImage inOrder(size, format);
            inOrder.setDevicePixelRatio(ratio);
            inOrder.fill(QColor(250, 245, 240));
            QImage layered = inOrder;
            layered.detach();
            {
                QPainter painter(&inOrder);
                prepare(painter, clipped, shift);
                for (std::size_t i = 0; i < lines.points.size(); ++i)
                    drawLine(&painter, lines, i, width, nullptr);
            }
            {
                QPainter painter(&layered);
                prepare(painter, clipped, shift);
                const std::vector<std::size_t> weights(lines.points.size(),
                                                       static_cast<std::size_t>(length));
                QVERIFY(chart::ordered_layers::paint(
                    &painter, weights, width * ratio,
                    [&](QPainter* p, std::size_t item, std::size_t, chart::TileMarks* marks) {
                        drawLine(p, lines, item, width, marks);
                    }));
            }
            QVERIFY(inOrder != QImage(size, format));
            QCOMPARE(layered, inOrder);
        }
    }

    void aSlowItemsShareIsTakenOver_data() {
        QTest::addColumn<int>("slow");
        QTest::newRow("the first item, on the caller's thread") << 0;
        QTest::newRow("an item in the middle") << 60;
        QTest::newRow("the last item") << 119;
    }

    // While one item takes long, the other threads draw what its thread had left, and the
    // pixels stay those of drawing in order.
    void aSlowItemsShareIsTakenOver() {
        QFETCH(int, slow);
        constexpr std::size_t kItems = 120;
        const std::size_t threads = std::min(chart::ordered_layers::maxThreads(), kItems);
        if (threads < 2)
            QSKIP("one thread draws everything here");
        const Lines lines(kItems, 40, QSizeF(200, 150), 11);
        QImage inOrder(200, 150, QImage::Format_RGB32);
        inOrder.fill(Qt::white);
        QImage layered = inOrder.copy();
        {
            QPainter painter(&inOrder);
            prepare(painter, true, QPointF(2, 1));
            for (std::size_t i = 0; i < kItems; ++i)
                drawLine(&painter, lines, i, 1, nullptr);
        }
        std::vector<std::size_t> drewItem(kItems, kItems);
        {
            QPainter painter(&layered);
            prepare(painter, true, QPointF(2, 1));
            const std::vector<std::size_t> weights(kItems, 40);
            QVERIFY(chart::ordered_layers::paint(
                &painter, weights, 1,
                [&](QPainter* p, std::size_t item, std::size_t thread, chart::TileMarks* marks) {
                    // Every other item takes a moment too, as a chart's line does, so that
                    // each thread has begun its share before any is done.
                    std::this_thread::sleep_for(std::chrono::milliseconds(
                        item == static_cast<std::size_t>(slow) ? 200 : 1));
                    drewItem[item] = thread;
                    drawLine(p, lines, item, 1, marks);
                }));
        }
        QCOMPARE(layered, inOrder);
        // The caller's share of equal weights holds at least its part of the items; while its
        // first item sleeps, the others take half and more of the rest.
        if (slow == 0) {
            const auto own =
                static_cast<std::size_t>(std::count(drewItem.begin(), drewItem.end(), 0));
            QVERIFY2(own * threads < kItems,
                     qPrintable(QString("the caller drew %1 of %2 items").arg(own).arg(kItems)));
        }
    }

    // Onto a pixmap, as a widget's grab paints, the layers give the same pixels too.
    void layersOnAPixmap() {
        const Lines lines(20, 400, QSizeF(200, 150), 5);
        QPixmap inOrder(200, 150);
        inOrder.fill(Qt::white);
        QPixmap layered = inOrder.copy();
        {
            QPainter painter(&inOrder);
            prepare(painter, true, QPointF());
            for (std::size_t i = 0; i < lines.points.size(); ++i)
                drawLine(&painter, lines, i, 1, nullptr);
        }
        {
            QPainter painter(&layered);
            prepare(painter, true, QPointF());
            const std::vector<std::size_t> weights(lines.points.size(), 400);
            QVERIFY(chart::ordered_layers::paint(
                &painter, weights, 1,
                [&](QPainter* p, std::size_t item, std::size_t, chart::TileMarks* marks) {
                    drawLine(p, lines, item, 1, marks);
                }));
        }
        QCOMPARE(layered.toImage(), inOrder.toImage());
    }

    void painterLayersCannotCopy_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("one item") << "one item";
        QTest::newRow("half opaque") << "opacity";
        QTest::newRow("rotated") << "rotated";
        QTest::newRow("composed other than over") << "composition";
        QTest::newRow("a recording, not pixels") << "picture";
    }

    // Where layers could not give the painter's own pixels, paint() draws nothing and says so.
    void painterLayersCannotCopy() {
        QFETCH(QString, why);
        const Lines lines(why == "one item" ? 1 : 10, 50, QSizeF(100, 80), 3);
        QImage image(100, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPicture picture;
        QPainter painter;
        if (why == "picture")
            painter.begin(&picture);
        else
            painter.begin(&image);
        if (why == "opacity")
            painter.setOpacity(0.5);
        if (why == "rotated")
            painter.rotate(10);
        if (why == "composition")
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        int drawn = 0;
        const std::vector<std::size_t> weights(lines.points.size(), 50);
        QVERIFY(!chart::ordered_layers::paint(
            &painter, weights, 1,
            [&](QPainter*, std::size_t, std::size_t, chart::TileMarks*) { ++drawn; }));
        painter.end();
        QCOMPARE(drawn, 0);
        QImage white(100, 80, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(image, white);
    }
};

QTEST_MAIN(TestOrderedLayers)
#include "TestOrderedLayers.moc"
