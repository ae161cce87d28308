// The summary of a series against looking at every point: the column reduction it gives over a
// table of views and series, its extremes and colour runs over random stretches, and redoing
// only the columns that appended points land in.
#include "SeriesSummary.h"

#include "ColumnReduction.h"
#include "SeriesCases.h"
#include "SeriesData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using chart::ColumnReduction;
using chart::SeriesData;
using model::RunPoint;
using namespace series_cases;

struct ViewCase {
    const char* name;
    // From the series' first and last x to the view's.
    std::function<std::pair<double, double>(double, double)> range;
    int columns;
};

const ViewCase kViews[] = {
    {"Full",
     [](double a, double b) {
         return std::pair{a, b};
     },
     870},
    {"FullNarrow",
     [](double a, double b) {
         return std::pair{a, b};
     },
     7},
    {"Zoomed",
     [](double a, double b) {
         return std::pair{a + 0.45 * (b - a), a + 0.55 * (b - a)};
     },
     400},
    {"ScrolledPastTheStart",
     [](double a, double b) {
         return std::pair{a - 0.7 * (b - a), a + 0.3 * (b - a)};
     },
     400},
    {"ScrolledPastTheEnd",
     [](double a, double b) {
         return std::pair{a + 0.8 * (b - a), b + 0.2 * (b - a)};
     },
     400},
    {"WhollyBeforeTheStart",
     [](double a, double b) {
         return std::pair{a - (b - a), a - 1};
     },
     400},
    {"WhollyAfterTheEnd",
     [](double a, double b) {
         return std::pair{b + 1, b + (b - a)};
     },
     400},
    {"OneColumn",
     [](double a, double b) {
         return std::pair{a + 0.1 * (b - a), b};
     },
     1},
    {"NarrowerThanOnePointsSpacing",
     [](double a, double b) {
         return std::pair{a + 0.5 * (b - a) + 0.1, a + 0.5 * (b - a) + 0.2};
     },
     400},
    {"SinglePosition",
     [](double a, double b) {
         const double m = std::floor(a + 0.5 * (b - a));
         return std::pair{m, m};
     },
     400},
};

struct Case {
    const SeriesCase* series;
    const ViewCase* view;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.series->name << " in view " << c.view->name;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const SeriesCase& s : kSeries)
        for (const ViewCase& v : kViews)
            cases.push_back({&s, &v});
    return cases;
}

class SummaryReduction : public testing::TestWithParam<Case> {};

void expectSamePicks(const SeriesData& d, const std::vector<std::size_t>& expected,
                     const std::vector<std::size_t>& actual) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "pick " << i;
        ASSERT_EQ(d.colour(actual[i]), d.colour(expected[i]));
    }
}

TEST_P(SummaryReduction, PicksWhatTheFullScanPicks) {
    SeriesData d(10'000'000);
    GetParam().series->fill(d);
    const auto [lower, upper] = GetParam().view->range(d.x(0), d.x(d.size() - 1));
    const int columns = GetParam().view->columns;
    std::vector<std::size_t> expected;
    ColumnReduction::reduce(d.xs(), d.ys(), d.colours(), d.size(), lower, upper, columns, expected);
    std::vector<std::size_t> actual;
    std::vector<std::size_t> starts;
    ColumnReduction::reduce(d.xs(), d.ys(), d.colours(), d.size(), d.summary(), lower, upper,
                            columns, actual, &starts);
    expectSamePicks(d, expected, actual);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(columns) + 1);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_LE(starts.back(), actual.size());
}

// Points appended after the last redo only the columns from the one they land in; the result
// is what reducing everything gives.
TEST_P(SummaryReduction, AppendedPointsRedoTheirColumnsOnly) {
    SeriesData d(10'000'000);
    GetParam().series->fill(d);
    const double lastX = d.x(d.size() - 1);
    const auto [lower, upper] = GetParam().view->range(d.x(0), lastX);
    const int columns = GetParam().view->columns;
    std::vector<std::size_t> picked;
    std::vector<std::size_t> starts;
    ColumnReduction::reduce(d.xs(), d.ys(), d.colours(), d.size(), d.summary(), lower, upper,
                            columns, picked, &starts);
    for (int block = 0; block < 3; ++block) {
        const std::size_t before = d.size();
        const std::uint64_t rewrites = d.rewriteRevision();
        const double from = d.x(d.size() - 1);
        d.add(noisy(700, from + (block == 1 ? 0 : 0.25), (upper - lower) / 3000 + 0.01, 50 + block),
              kColours[block]);
        ASSERT_EQ(d.rewriteRevision(), rewrites) << "an append moved no point";
        ColumnReduction::reduceFrom(d.xs(), d.ys(), d.colours(), d.size(), d.summary(), lower,
                                    upper, columns, before, picked, starts);
        std::vector<std::size_t> expected;
        ColumnReduction::reduce(d.xs(), d.ys(), d.colours(), d.size(), lower, upper, columns,
                                expected);
        expectSamePicks(d, expected, picked);
    }
}

INSTANTIATE_TEST_SUITE_P(SeriesAndViews, SummaryReduction, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.series->name) + "_" +
                                    info.param.view->name;
                         });

// Colour runs of random stretches and their extremes, against a scan of their points.
TEST(SeriesSummary, ExtremesAndColourRunsOfRandomStretches) {
    for (const SeriesCase& s : kSeries) {
        SeriesData d(10'000'000);
        s.fill(d);
        const double* y = d.ys();
        const TColor* c = d.colours();
        const chart::SeriesSummary& summary = d.summary();
        ASSERT_EQ(summary.size(), d.size());
        std::mt19937 random(99);
        for (int trial = 0; trial < 2000; ++trial) {
            std::size_t a = random() % d.size();
            std::size_t b = trial % 3 == 0 ? random() % d.size() : a + random() % 5000;
            b = std::min(b, d.size());
            if (a > b)
                std::swap(a, b);
            if (a == b)
                ++b;
            if (b > d.size())
                continue;
            std::size_t runEnd = a + 1;
            while (runEnd < b && c[runEnd] == c[a])
                ++runEnd;
            std::size_t gotLowest = 0;
            std::size_t gotHighest = 0;
            double low = kInf;
            double high = -kInf;
            // The run of one colour and its extremes, or the extremes of all of [a, b).
            for (const bool oneColour : {true, false}) {
                const std::size_t to = oneColour ? runEnd : b;
                std::size_t expectLowest = a;
                std::size_t expectHighest = a;
                low = kInf;
                high = -kInf;
                for (std::size_t i = a; i < to; ++i) {
                    if (y[i] < low)
                        low = y[i], expectLowest = i;
                    if (y[i] > high)
                        high = y[i], expectHighest = i;
                }
                ASSERT_EQ(summary.stretch(y, c, a, b, oneColour, gotLowest, gotHighest), to)
                    << s.name << " [" << a << ", " << b << ")";
                ASSERT_EQ(gotLowest, expectLowest) << s.name << " [" << a << ", " << b << ")";
                ASSERT_EQ(gotHighest, expectHighest) << s.name << " [" << a << ", " << b << ")";
            }
        }
    }
}

// A cleared series summarises only the points it gets afterwards, even fewer and lower ones.
TEST(SeriesSummary, StartsAfreshAfterClearing) {
    SeriesData d(10'000'000);
    addInColourBlocks(d, noisy(100'000, 0, 1, 70), 5000, 71);
    const std::uint64_t rewrites = d.rewriteRevision();
    d.clear();
    EXPECT_EQ(d.summary().size(), 0u);
    EXPECT_EQ(d.summary().memoryBytes(), 0u);
    EXPECT_NE(d.rewriteRevision(), rewrites);
    auto fewer = noisy(3'000, 0, 1, 72);
    for (RunPoint& p : fewer)
        p.y -= 1000;
    addInColourBlocks(d, fewer, 300, 73);
    ASSERT_EQ(d.summary().size(), d.size());
    for (const int columns : {1, 100, 870}) {
        std::vector<std::size_t> expected;
        std::vector<std::size_t> actual;
        ColumnReduction::reduce(d.xs(), d.ys(), d.colours(), d.size(), -10, 2000, columns,
                                expected);
        ColumnReduction::reduce(d.xs(), d.ys(), d.colours(), d.size(), d.summary(), -10, 2000,
                                columns, actual);
        expectSamePicks(d, expected, actual);
    }
}

// The summary's share of a stored point stays small.
TEST(SeriesSummary, CostsAtMostFourBytesAPoint) {
    SeriesData d(10'000'000);
    d.add(noisy(1'000'000, 0, 1, 60), clBlue);
    (void)d.summary();
    const std::size_t total = d.memoryBytes();
    chart::SeriesSummary alone;
    alone.update(d.ys(), d.colours(), d.size(), 0);
    EXPECT_LE(alone.memoryBytes(), 4 * d.size());
    EXPECT_LE(total, 24 * d.size());
}

} // namespace
