// The hover read-out's search against looking at every point and segment, at seeded random
// positions: over the series of the summary tests in views of several scales, and over runs
// interleaved as a chart holds them, on a linear and a logarithmic load axis.
#include "NearestPoint.h"

#include "SeriesCases.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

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

// A load axis over all of a series' loads (those above zero on a logarithmic one), in its units.
struct LoadAxis {
    chart::AxisScale scale;
    double lower;
    double upper;
};

std::optional<LoadAxis> loadAxis(const SeriesData& d, bool logarithmic) {
    const auto range = logarithmic ? d.positiveYRange() : d.yRange();
    if (!range)
        return std::nullopt;
    const chart::AxisScale scale =
        logarithmic ? chart::AxisScale::logarithmicFrom(range->lower) : chart::AxisScale();
    return LoadAxis{scale, scale.toUnits(range->lower), scale.toUnits(range->upper)};
}

// The search against the scan, on a linear and on a logarithmic load axis.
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
        const auto loads = loadAxis(d, logarithmic);
        ASSERT_TRUE(loads);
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
                {loads->scale, loads->lower, loads->upper, 10 + height, height, true, false});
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

// Runs interleaved in one series as a chart holds them, each run's points added after the
// previous run's and merged in by step: the saw-tooth the window draws when runs share steps.
struct InterleavedRuns {
    const char* name;
    std::size_t runs;
    std::size_t pointsPerRun;
    // The first step of each run after the previous run's first step: 0 for every run from
    // step 1, as the window's runs are.
    double start;
    // Loads that several runs share, so that points lie on one another and ties decide.
    bool sharedLoads = false;
    // Loads at or below zero, infinite and undefined among them.
    bool unplaceable = false;
};

const InterleavedRuns kInterleaved[] = {
    {"TenRunsToAStep", 60, 2'000, 200},
    {"EveryRunFromStepOne", 30, 1'500, 0},
    {"RunsOnStepsOfTheirOwn", 20, 2'000, 2'000},
    {"RunsWithTheSameLoads", 12, 2'500, 0, true},
    {"UnplaceableLoadsAmongRuns", 25, 1'600, 50, false, true},
};

// A view of the series: the part of its steps shown, the plot's size, and how its axes run.
struct View {
    const char* name;
    double from;
    double to;
    int width;
    int height;
    bool keyAcross = true;
    bool reversed = false;
};

const View kViews[] = {
    {"Whole", 0, 1, 870, 640},
    {"FewSteps", 0.3, 0.3004, 400, 250},
    {"KeyUpwardsReversed", 0.1, 0.2, 250, 400, false, true},
};

void fillRuns(SeriesData& d, const InterleavedRuns& layout, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> scale(0.5, 1.5);
    std::uniform_int_distribution<int> odd(0, 60);
    for (std::size_t r = 0; r < layout.runs; ++r) {
        d.startRun(r + 1);
        const double factor = layout.sharedLoads ? 1.0 + static_cast<double>(r % 3) : scale(random);
        std::vector<RunPoint> points(layout.pointsPerRun);
        for (std::size_t k = 0; k < points.size(); ++k) {
            double y = 300 * factor *
                       std::exp(-static_cast<double>(k) / static_cast<double>(points.size()));
            if (!layout.sharedLoads)
                y += static_cast<double>(k % 7) * 0.01;
            if (layout.unplaceable) {
                const int pick = odd(random);
                y = pick == 0 ? -y : pick == 1 ? 0 : pick == 2 ? kInf : pick == 3 ? kNaN : y;
            }
            points[k] = {layout.start * static_cast<double>(r) + static_cast<double>(k + 1), y};
        }
        d.add(points, kColours[r % 4]);
    }
    d.settle();
}

// The plain loop over every point of the series, as byScan weighs them.
std::optional<chart::NearPoint> overAllPoints(const chart::SeriesPoints& points,
                                              const chart::AxisMapping& mapping, QPointF pos,
                                              double tolerance) {
    return nearest_point::byScan(points, mapping, pos, 0, points.size(), tolerance);
}

using InterleavedCase = std::tuple<InterleavedRuns, bool>;

class NearestPointOfRuns : public testing::TestWithParam<InterleavedCase> {};

TEST_P(NearestPointOfRuns, SearchNamesThePointEveryPointsLoopNames) {
    constexpr double kTolerance = 6;
    const auto& [layout, logarithmic] = GetParam();
    SeriesData d(10'000'000);
    fillRuns(d, layout, 17);
    const chart::SeriesPoints points = d.list();
    ASSERT_NE(points.summary, nullptr);
    const auto loads = loadAxis(d, logarithmic);
    ASSERT_TRUE(loads);
    const double x0 = d.x(0);
    const double x1 = d.x(d.size() - 1);
    int found = 0;
    int ties = 0;
    for (const View& view : kViews) {
        const double left = x0 + view.from * (x1 - x0);
        const double right = x0 + view.to * (x1 - x0);
        const int along = view.keyAcross ? view.width : view.height;
        const int across = view.keyAcross ? view.height : view.width;
        const chart::AxisMapping::Axis key(chart::AxisScale(), left, right,
                                           view.keyAcross ? 20 : 10 + view.height, along,
                                           !view.keyAcross, view.reversed);
        const chart::AxisMapping::Axis value(loads->scale, loads->lower, loads->upper,
                                             view.keyAcross ? 10 + view.height : 20, across,
                                             view.keyAcross, false);
        const chart::AxisMapping mapping(key, value, view.keyAcross);
        std::mt19937 random(23);
        std::uniform_real_distribution<double> unit(0, 1);
        std::uniform_real_distribution<double> offset(-9, 9);
        const std::size_t a = d.lowerBound(left);
        const std::size_t b = std::max(a + 1, d.upperBound(right));
        for (int trial = 0; trial < 240; ++trial) {
            QPointF pos;
            if (trial % 4 == 0) {
                pos = QPointF(20 + unit(random) * view.width, 10 + unit(random) * view.height);
            } else {
                const std::size_t i = std::min(d.size() - 1, a + random() % (b - a));
                pos = mapping.readOut(d.x(i), d.y(i)).pixel;
                if (!std::isfinite(pos.x()) || !std::isfinite(pos.y()))
                    continue;
                // On a point, between pixels, or at the whole pixel a mouse gives.
                if (trial % 4 == 2)
                    pos += QPointF(offset(random), offset(random));
                else if (trial % 4 == 3)
                    pos = QPointF(pos.toPoint());
            }
            const double k0 = mapping.keyAt(pos - QPointF(kTolerance, kTolerance));
            const double k1 = mapping.keyAt(pos + QPointF(kTolerance, kTolerance));
            const std::size_t lo = d.lowerBound(std::min(k0, k1));
            const std::size_t hi = d.upperBound(std::max(k0, k1));
            const std::size_t begin = lo > 0 ? lo - 1 : 0;
            const std::size_t end = std::min(d.size(), hi + 1);
            const auto expected =
                nearest_point::byScan(points, mapping, pos, begin, end, kTolerance);
            const auto actual = nearest_point::near(points, mapping, pos, kTolerance);
            const auto outward =
                nearest_point::outward(points, mapping, pos, begin, end, kTolerance);
            ASSERT_EQ(actual.has_value(), expected.has_value()) << view.name << " trial " << trial;
            ASSERT_EQ(outward.has_value(), expected.has_value()) << view.name << " trial " << trial;
            if (!expected)
                continue;
            ++found;
            ASSERT_EQ(actual->index, expected->index) << view.name << " trial " << trial;
            ASSERT_EQ(actual->distance, expected->distance) << view.name << " trial " << trial;
            ASSERT_EQ(outward->index, expected->index) << view.name << " trial " << trial;
            ASSERT_EQ(outward->distance, expected->distance) << view.name << " trial " << trial;
            const QPointF at = mapping.readOut(d.x(expected->index), d.y(expected->index)).pixel;
            const double toPoint = std::hypot(at.x() - pos.x(), at.y() - pos.y());
            // Points on one another: another before the one named, at the same step.
            for (std::size_t j = expected->index; j-- > 0 && d.x(j) == d.x(expected->index);)
                ties += mapping.readOut(d.x(j), d.y(j)).pixel == at ? 1 : 0;
            // A point within the tolerance is the nearest of all the series' points.
            if (trial % 6 == 0 && toPoint < kTolerance - 1e-6) {
                const auto all = overAllPoints(points, mapping, pos, kTolerance);
                ASSERT_TRUE(all);
                ASSERT_EQ(all->index, expected->index) << view.name << " trial " << trial;
            }
        }
    }
    EXPECT_GT(found, 300) << "most positions near the runs are read out";
    if (layout.sharedLoads) {
        EXPECT_GT(ties, 0) << "points on one another, the first of them named";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NearestPointOfRuns,
                         testing::Combine(testing::ValuesIn(kInterleaved), testing::Bool()),
                         [](const testing::TestParamInfo<InterleavedCase>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Logarithmic" : "Linear");
                         });

} // namespace
