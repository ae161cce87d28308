// The split of a series' list into its runs' points: for every table of runs, stretch of threads
// and width of the run column, each part holds exactly the points a plain walk that appends every
// point to its run's part finds, in the same order, and runs left out are in none.
#include "RunSplit.h"

#include "FrameThreads.h"
#include "RunColumn.h"
#include "SeriesPoints.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <vector>

namespace {

using chart::run_split::kLeftOut;

enum class Order { TakingTurns, InBlocks, AtRandom };

struct Case {
    const char* name;
    std::size_t points;
    // Run indices in the column; past 65,536 the column is wide.
    std::size_t runs;
    // Threads besides the caller.
    std::size_t threads;
    Order order;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class RunSplit : public testing::TestWithParam<Case> {};

TEST_P(RunSplit, GivesEachPartItsPointsInListOrder) {
    const Case c = GetParam();
    std::vector<double> x(c.points);
    std::vector<double> y(c.points);
    std::vector<TColor> colour(c.points);
    chart::RunColumn runs;
    if (c.runs > chart::RunColumn::kNarrowRuns)
        runs.widen(0, c.points + 1);
    runs.reserve(c.points + 1);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> anyRun(0, c.runs - 1);
    for (std::size_t i = 0; i < c.points; ++i) {
        x[i] = static_cast<double>(i / 3) + 0.5;
        y[i] = std::sin(static_cast<double>(i)) * 1e6;
        colour[i] = static_cast<TColor>(i * 2654435761u) & 0xFFFFFFu;
        const std::size_t run = c.order == Order::TakingTurns ? i % c.runs
                                : c.order == Order::InBlocks  ? i * c.runs / c.points
                                                              : anyRun(random);
        runs.set(i, static_cast<std::uint32_t>(run));
    }
    // Two places of the table share a part, as a run that came back after another holds two;
    // every fifth is left out, as a hidden run is; the last two parts get no points.
    std::vector<std::uint32_t> partOf(c.runs);
    for (std::size_t k = 0; k < c.runs; ++k)
        partOf[k] = k % 5 == 3 ? kLeftOut : static_cast<std::uint32_t>(k / 2);
    const std::size_t parts = (c.runs + 1) / 2 + 2;

    struct Points {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<TColor> colour;
    };
    std::vector<Points> expected(parts);
    for (std::size_t i = 0; i < c.points; ++i)
        if (const std::uint32_t p = partOf[runs[i]]; p != kLeftOut) {
            expected[p].x.push_back(x[i]);
            expected[p].y.push_back(y[i]);
            expected[p].colour.push_back(colour[i]);
        }

    chart::FrameThreads threads(c.threads);
    const chart::SeriesPoints list{x, y, colour};
    const chart::run_split::Parts split =
        chart::run_split::split(list, runs, partOf, parts, threads);
    ASSERT_EQ(split.parts.size(), parts);
    for (std::size_t p = 0; p < parts; ++p) {
        SCOPED_TRACE(p);
        const std::span<const double> keys = split.keysOf(p);
        EXPECT_EQ(std::vector<double>(keys.begin(), keys.end()), expected[p].x);
        EXPECT_EQ(split.parts[p].y, expected[p].y);
        EXPECT_EQ(split.parts[p].colour, expected[p].colour);
    }
    EXPECT_EQ(split.parts[parts - 1].size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RunSplit,
    testing::Values(Case{"NoPoints", 0, 3, 3, Order::TakingTurns},
                    Case{"FewerPointsThanAStretch", 1000, 3, 3, Order::TakingTurns},
                    Case{"RunsTakingTurnsOnFourThreads", 200000, 7, 3, Order::TakingTurns},
                    Case{"BlocksCutByTheStretches", 100000, 4, 5, Order::InBlocks},
                    Case{"RandomRunsOnMoreThreadsThanStretches", 40000, 50, 15, Order::AtRandom},
                    Case{"CallerAlone", 100000, 9, 0, Order::AtRandom},
                    Case{"WideColumn", 150000, 70000, 3, Order::AtRandom}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
