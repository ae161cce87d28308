// Where the window goes on screens too small for its stated geometry, by the placement rule alone.

#include "Unit1.h"
#include "WindowPlacement.h"

#include <QtTest>

// Feeds the form's stated frame and a series of available screen areas to WindowPlacement::place()
// and compares the result with a rectangle worked out by hand. place() then checks rules that hold
// for every known area: the result lies inside it, and a side shrinks only where the area is
// shorter than the frame.
class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void place_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect stated = TForm1::kFrameGeometry;
        QTest::newRow("1280x1024: fits, stays") << QRect(0, 0, 1280, 1024) << stated;
        QTest::newRow("1920x1080: fits, stays") << QRect(0, 0, 1920, 1080) << stated;
        // The frame starts at (213, 186) and measures 870 by 640, so it ends at 213 + 870 = 1083
        // and 186 + 640 = 826, just inside.
        QTest::newRow("exactly to the bottom right edge") << QRect(0, 0, 1083, 826) << stated;
        QTest::newRow("1366x768: up") << QRect(0, 0, 1366, 768) << QRect(213, 128, 870, 640);
        QTest::newRow("1366x768 with a bottom panel")
            << QRect(0, 0, 1366, 728) << QRect(213, 88, 870, 640);
        // The area ends at 32 + 736 = 768, so the top is again 768 - 640 = 128.
        QTest::newRow("1366x768 with a top panel")
            << QRect(0, 32, 1366, 736) << QRect(213, 128, 870, 640);
        // Scaling by 1.5 leaves 1280x720 logical pixels, so the top becomes 720 - 640 = 80.
        QTest::newRow("1920x1080 at scale 1.5")
            << QRect(0, 0, 1280, 720) << QRect(213, 80, 870, 640);
        QTest::newRow("1024x768: left") << QRect(0, 0, 1024, 768) << QRect(154, 128, 870, 640);
        QTest::newRow("portrait 1024x1280: left only")
            << QRect(0, 0, 1024, 1280) << QRect(154, 186, 870, 640);
        QTest::newRow("panel on the left")
            << QRect(300, 0, 1620, 1080) << QRect(300, 186, 870, 640);
        QTest::newRow("800x600: cannot fit, fills it")
            << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
        QTest::newRow("wide but low 1920x500: shorter, keeps across")
            << QRect(0, 0, 1920, 500) << QRect(213, 0, 870, 500);
        QTest::newRow("second screen to the right")
            << QRect(1280, 0, 1024, 768) << QRect(1280, 128, 870, 640);
        // An empty area leaves the frame unchanged, and the checks against the area are skipped.
        QTest::newRow("no screen known") << QRect() << stated;
    }
    void place() {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed = WindowPlacement::place(TForm1::kFrameGeometry, available);
        QCOMPARE(placed, expected);
        if (!available.isEmpty()) {
            QVERIFY(available.contains(placed));
            // The size changes only along a side the area is too short for.
            QCOMPARE(placed.width() == TForm1::kFrameGeometry.width(),
                     available.width() >= TForm1::kFrameGeometry.width());
            QCOMPARE(placed.height() == TForm1::kFrameGeometry.height(),
                     available.height() >= TForm1::kFrameGeometry.height());
        }
    }
};

// Only rectangles are computed, so no application object is needed.
QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "TestWindowPlacement.moc"
