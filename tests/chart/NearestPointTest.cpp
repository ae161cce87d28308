// The hover read-out through the summary against looking at every point and segment, at seeded
// random positions over the series of the summary tests, in views of several scales.
#include "NearestPoint.h"

#include "SeriesCases.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace series_cases;
namespace nearest_point = chart::nearest_point;

struct Screen {
    const char* name;
    // The part of the series shown, as fractions of its x range, and the plot's size.
    double from;
    double to;
    double width;
    double height;
};

const Screen kScreens[] = {
    {"FullSmall", 0, 1, 400, 250},
    {"FullLarge", 0, 1, 870, 640},
    {"Zoomed", 0.45, 0.47, 400, 250},
    {"DeepZoom", 0.5, 0.5002, 870, 640},
};

TEST(NearestPoint, SummaryNamesThePointTheScanNames) {
    constexpr double kTolerance = 6;
    for (const SeriesCase& s : kSeries) {
        SeriesData d(10'000'000);
        s.fill(d);
        double yLow = 0;
        double yHigh = 0;
        ASSERT_TRUE(d.yRange(yLow, yHigh));
        const double x0 = d.x(0);
        const double x1 = d.x(d.size() - 1);
        for (const Screen& screen : kScreens) {
            const double left = x0 + screen.from * (x1 - x0);
            const double right = x0 + screen.to * (x1 - x0);
            // Screen pixels: x to the right, y downwards, as a plot's axes map them.
            const chart::PixelOf pixel = [&](double x, double y) {
                return QPointF(30 + (x - left) / (right - left) * screen.width,
                               10 + (yHigh - y) / (yHigh - yLow) * screen.height);
            };
            std::mt19937 random(5);
            std::uniform_real_distribution<double> across(0, 1);
            std::uniform_real_distribution<double> offset(-9, 9);
            int found = 0;
            for (int trial = 0; trial < 300; ++trial) {
                QPointF pos;
                if (trial % 3 == 0) {
                    pos = QPointF(30 + across(random) * screen.width,
                                  10 + across(random) * screen.height);
                } else {
                    // Near a point of the shown part of the curve.
                    const std::size_t a = d.lowerBound(left);
                    const std::size_t b = std::max(a + 1, d.upperBound(right));
                    const std::size_t i = std::min(d.size() - 1, a + random() % (b - a));
                    pos = pixel(d.x(i), d.y(i)) + QPointF(offset(random), offset(random));
                    if (!std::isfinite(pos.x()) || !std::isfinite(pos.y()))
                        continue;
                }
                // The points within the tolerance along x, and a neighbour on either side.
                const double perPixel = (right - left) / screen.width;
                const double k0 = left + (pos.x() - kTolerance - 30) * perPixel;
                const double k1 = left + (pos.x() + kTolerance - 30) * perPixel;
                const std::size_t lo = d.lowerBound(k0);
                const std::size_t hi = d.upperBound(k1);
                const std::size_t begin = lo > 0 ? lo - 1 : 0;
                const std::size_t end = std::min(d.size(), hi + 1);
                const auto expected = nearest_point::byScan(d, pixel, pos, begin, end, kTolerance);
                const auto actual = nearest_point::bySummary(d, pixel, pos, begin, end, kTolerance);
                ASSERT_EQ(actual.has_value(), expected.has_value())
                    << s.name << " " << screen.name << " trial " << trial;
                if (!expected)
                    continue;
                ++found;
                ASSERT_EQ(actual->index, expected->index)
                    << s.name << " " << screen.name << " trial " << trial;
                ASSERT_EQ(actual->distance, expected->distance)
                    << s.name << " " << screen.name << " trial " << trial;
            }
            // Most positions near the curve are read out.
            EXPECT_GT(found, 50) << s.name << " " << screen.name;
        }
    }
}

} // namespace
