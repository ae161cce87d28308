// The hover read-out's search against looking at every point and segment, at seeded
// random positions over the series of the summary tests, in views of several scales.
#include "NearestPoint.h"

#include "SeriesCases.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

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

// The search through the summary against the scan, on a linear and on a logarithmic load axis.
// On the latter a load at or below zero is not drawn, and the read-out finds it at the axis'
// lower end, joined to nothing.
class NearestPoint : public testing::TestWithParam<bool> {};

TEST_P(NearestPoint, SearchNamesThePointTheScanNames) {
    constexpr double kTolerance = 6;
    const bool logarithmic = GetParam();
    for (const SeriesCase& s : kSeries) {
        SeriesData d(10'000'000);
        s.fill(d);
        d.settle();
        const chart::SeriesPoints points = d.list();
        const auto range = logarithmic ? d.positiveYRange() : d.yRange();
        ASSERT_TRUE(range);
        const chart::AxisScale loads =
            logarithmic ? chart::AxisScale::logarithmicFrom(range->lower) : chart::AxisScale();
        const double x0 = d.x(0);
        const double x1 = d.x(d.size() - 1);
        int foundBelowZero = 0;
        for (const Screen& screen : kScreens) {
            const double left = x0 + screen.from * (x1 - x0);
            const double right = x0 + screen.to * (x1 - x0);
            // Screen pixels: x to the right from 30, y upwards from 10 + height, as a plot's
            // axes map them.
            const int width = static_cast<int>(screen.width);
            const int height = static_cast<int>(screen.height);
            const chart::AxisMapping mapping(
                {chart::AxisScale(), left, right, 30, width, false, false},
                {loads, loads.toUnits(range->lower), loads.toUnits(range->upper), 10 + height,
                 height, true, false});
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
                    pos = mapping.readOut(d.x(i), d.y(i)).pixel +
                          QPointF(offset(random), offset(random));
                    if (!std::isfinite(pos.x()) || !std::isfinite(pos.y()))
                        continue;
                }
                // The points within the tolerance along x, and a neighbour on either side.
                const double k0 = mapping.key().value(pos.x() - kTolerance);
                const double k1 = mapping.key().value(pos.x() + kTolerance);
                const std::size_t lo = d.lowerBound(k0);
                const std::size_t hi = d.upperBound(k1);
                const std::size_t begin = lo > 0 ? lo - 1 : 0;
                const std::size_t end = std::min(d.size(), hi + 1);
                const auto expected =
                    nearest_point::byScan(points, mapping, pos, begin, end, kTolerance);
                const auto actual =
                    nearest_point::outward(points, mapping, pos, begin, end, kTolerance);
                ASSERT_EQ(actual.has_value(), expected.has_value())
                    << s.name << " " << screen.name << " trial " << trial;
                ASSERT_EQ(nearest_point::near(points, mapping, pos, kTolerance).has_value(),
                          expected.has_value());
                if (!expected)
                    continue;
                ++found;
                foundBelowZero += d.y(expected->index) <= 0;
                ASSERT_EQ(actual->index, expected->index)
                    << s.name << " " << screen.name << " trial " << trial;
                ASSERT_EQ(actual->distance, expected->distance)
                    << s.name << " " << screen.name << " trial " << trial;
            }
            // Most positions near the curve are read out.
            EXPECT_GT(found, 50) << s.name << " " << screen.name;
        }
        if (logarithmic && std::string(s.name) == "CrossingZero") {
            EXPECT_GT(foundBelowZero, 0) << "loads at or below zero are read out";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LoadAxis, NearestPoint, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Logarithmic" : "Linear");
                         });

} // namespace
