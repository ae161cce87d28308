// The run of each exported point, told from the runs' point counts, against a brute-force record
// of which run added each point when the points were inserted by the series' order rule.
#include "InterleavedRuns.h"

#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    std::vector<std::uint64_t> counts; // points of runs 1, 2, ...
    friend std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }
};

struct Point {
    double step;
    std::uint64_t run;
};

// As the series adds a point: after the last one whose step is not greater.
std::vector<Point> inserted(const std::vector<chart::ShownRun>& runs, double first) {
    std::vector<Point> points;
    for (const chart::ShownRun& run : runs)
        for (std::uint64_t k = 0; k < run.points; ++k) {
            const Point point{first + static_cast<double>(k), run.number};
            auto at = points.end();
            while (at != points.begin() && std::prev(at)->step > point.step)
                --at;
            points.insert(at, point);
        }
    return points;
}

std::vector<chart::ShownRun> numbered(const std::vector<std::uint64_t>& counts,
                                      std::uint64_t first = 1) {
    std::vector<chart::ShownRun> runs;
    for (std::size_t k = 0; k < counts.size(); ++k)
        runs.push_back({first + k, counts[k]});
    return runs;
}

class InterleavedRunsTest : public testing::TestWithParam<Case> {};

TEST_P(InterleavedRunsTest, NamesTheRunThatAddedEachPoint) {
    for (const double first : {0.0, 1.0}) {
        const std::vector<chart::ShownRun> runs = numbered(GetParam().counts, 7);
        const std::vector<Point> points = inserted(runs, first);
        chart::InterleavedRuns runOf(runs, points.empty() ? first : points.front().step);
        for (std::size_t i = 0; i < points.size(); ++i)
            ASSERT_EQ(runOf.next(points[i].step), points[i].run) << "point " << i;
    }
}

std::vector<Case> cases() {
    std::vector<Case> list{{"OneRun", {80}},
                           {"SameCounts", {49, 49, 49}},
                           {"ShorterThenLonger", {10, 89, 3, 40}},
                           {"RunsWithoutPoints", {0, 5, 0, 0, 7, 0}},
                           {"OnePointEach", {1, 1, 1, 1}}};
    std::mt19937_64 random(19);
    for (int k = 0; k < 4; ++k) {
        Case mix{"Seeded" + std::to_string(k), {}};
        const int runs = 1 + static_cast<int>(random() % 60);
        for (int r = 0; r < runs; ++r)
            mix.counts.push_back(random() % 4 == 0 ? 0 : random() % 300);
        list.push_back(mix);
    }
    return list;
}

INSTANTIATE_TEST_SUITE_P(Runs, InterleavedRunsTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Points the counts do not account for name no run from there on, rather than a wrong one.
TEST(InterleavedRuns, PointsBeyondTheCountsNameNoRun) {
    chart::InterleavedRuns runOf({{1, 2}, {2, 1}}, 1);
    EXPECT_EQ(runOf.next(1), 1u);
    EXPECT_EQ(runOf.next(1), 2u);
    EXPECT_EQ(runOf.next(1), 0u); // a third point of step 1
    EXPECT_EQ(runOf.next(2), 0u);

    chart::InterleavedRuns halfStep({{1, 3}}, 1);
    EXPECT_EQ(halfStep.next(1), 1u);
    EXPECT_EQ(halfStep.next(1.5), 0u);

    chart::InterleavedRuns backwards({{1, 3}, {2, 3}}, 1);
    EXPECT_EQ(backwards.next(1), 1u);
    EXPECT_EQ(backwards.next(2), 1u);
    EXPECT_EQ(backwards.next(1), 0u);
}

} // namespace
