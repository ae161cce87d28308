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
    // The load axis logarithmic: stretches end where the load crosses zero.
    bool logarithmic;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.series->name << " in view " << c.view->name
         << (c.logarithmic ? " on a logarithmic load axis" : "");
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const bool logarithmic : {false, true})
        for (const SeriesCase& s : kSeries)
            for (const ViewCase& v : kViews)
                cases.push_back({&s, &v, logarithmic});
    return cases;
}

class SummaryReduction : public testing::TestWithParam<Case> {
protected:
    SeriesData d{10'000'000};

    // The series of the case, settled, and its view.
    chart::AxisMapping fill() {
        GetParam().series->fill(d);
        d.settle();
        const auto [lower, upper] = GetParam().view->range(d.x(0), d.x(d.size() - 1));
        return view(lower, upper, GetParam().view->columns, GetParam().logarithmic);
    }
};

void expectSamePicks(const SeriesData& d, const std::vector<std::size_t>& expected,
                     const std::vector<std::size_t>& actual) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "pick " << i;
        ASSERT_EQ(d.colour(actual[i]), d.colour(expected[i]));
    }
}

TEST_P(SummaryReduction, PicksWhatTheFullScanPicks) {
    const chart::AxisMapping mapping = fill();
    ColumnReduction expected;
    expected.reduceByScan(d.list(), mapping);
    ColumnReduction actual;
    actual.reduce(d.list(), mapping);
    expectSamePicks(d, expected.picked(), actual.picked());
    const std::vector<std::size_t>& starts = actual.columnStarts();
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(mapping.columns()) + 1);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_LE(starts.back(), actual.picked().size());
    EXPECT_EQ(expected.columnStarts(), starts);
}

// Points appended after the last redo only the columns from the one they land in; the result
// is what reducing everything gives.
TEST_P(SummaryReduction, AppendedPointsRedoTheirColumnsOnly) {
    const chart::AxisMapping mapping = fill();
    const double lower = mapping.key().lower();
    const double upper = mapping.key().upper();
    ColumnReduction reduction;
    reduction.reduce(d.list(), mapping);
    for (int block = 0; block < 3; ++block) {
        const std::size_t before = d.size();
        const std::uint64_t rewrites = d.rewriteRevision();
        const double from = d.x(d.size() - 1);
        auto more =
            noisy(700, from + (block == 1 ? 0 : 0.25), (upper - lower) / 3000 + 0.01, 50 + block);
        // Across zero too, where a logarithmic axis breaks the line.
        for (std::size_t i = 0; i < more.size(); i += 97)
            more[i].y = -more[i].y;
        d.add(more, kColours[block]);
        ASSERT_EQ(d.rewriteRevision(), rewrites) << "an append moved no point";
        ASSERT_TRUE(d.settled());
        reduction.extend(d.list(), mapping, before);
        ColumnReduction expected;
        expected.reduceByScan(d.list(), mapping);
        expectSamePicks(d, expected.picked(), reduction.picked());
    }
}

INSTANTIATE_TEST_SUITE_P(SeriesAndViews, SummaryReduction, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.series->name) + "_" +
                                    info.param.view->name +
                                    (info.param.logarithmic ? "_Logarithmic" : "");
                         });

// On a logarithmic load axis the picks break the line exactly where drawing every point breaks
// it: a segment is drawn between two picks only where every point between them is above zero.
TEST(SummaryReduction, OnALogarithmicAxisPicksBreakWhereTheLineBreaks) {
    SeriesData d(10'000'000);
    std::vector<RunPoint> points;
    for (int i = 0; i < 20'000; ++i)
        points.push_back({static_cast<double>(i), (i / 50) % 3 == 0 ? -1.0 - i % 7 : 1.0 + i % 11});
    d.add(points, clBlue);
    for (const int columns : {7, 100, 870}) {
        ColumnReduction reduction;
        reduction.reduce(d.list(), view(0, 19'999, columns, true));
        const std::vector<std::size_t>& picked = reduction.picked();
        for (std::size_t k = 1; k < picked.size(); ++k) {
            const bool drawnByPicks = d.y(picked[k - 1]) > 0 && d.y(picked[k]) > 0;
            bool drawnByAll = true;
            for (std::size_t i = picked[k - 1]; i <= picked[k]; ++i)
                drawnByAll &= d.y(i) > 0;
            ASSERT_EQ(drawnByPicks, drawnByAll)
                << columns << " columns, between points " << picked[k - 1] << " and " << picked[k];
        }
    }
}

// Colour runs of random stretches and their extremes, against a scan of their points.
TEST(SeriesSummary, ExtremesAndColourRunsOfRandomStretches) {
    for (const SeriesCase& s : kSeries) {
        SeriesData d(10'000'000);
        s.fill(d);
        d.settle();
        const std::span<const double> y = d.list().y;
        const std::span<const TColor> c = d.list().colour;
        const chart::SeriesSummary& summary = *d.list().summary;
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
            // The stretch under each rule, and its extremes, scanned point by point.
            for (const chart::StretchRule rule :
                 {chart::StretchRule{true, false}, chart::StretchRule{false, false},
                  chart::StretchRule{true, true}, chart::StretchRule{false, true}}) {
                const chart::Stretch want = scannedStretch(y, c, a, b, rule);
                const chart::Stretch got = summary.stretch(y, c, a, b, rule);
                const auto where = [&] {
                    return std::string(s.name) + " [" + std::to_string(a) + ", " +
                           std::to_string(b) + ") colour " + std::to_string(rule.oneColour) +
                           " side " + std::to_string(rule.oneSide);
                };
                ASSERT_EQ(got.end, want.end) << where();
                ASSERT_EQ(got.lowest, want.lowest) << where();
                ASSERT_EQ(got.highest, want.highest) << where();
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
    EXPECT_EQ(d.list().summary->size(), 0u);
    EXPECT_EQ(d.list().summary->memoryBytes(), 0u);
    EXPECT_NE(d.rewriteRevision(), rewrites);
    auto fewer = noisy(3'000, 0, 1, 72);
    for (RunPoint& p : fewer)
        p.y -= 1000;
    addInColourBlocks(d, fewer, 300, 73);
    ASSERT_EQ(d.list().summary->size(), d.size());
    for (const int columns : {1, 100, 870}) {
        ColumnReduction expected;
        expected.reduceByScan(d.list(), view(-10, 2000, columns));
        ColumnReduction actual;
        actual.reduce(d.list(), view(-10, 2000, columns));
        expectSamePicks(d, expected.picked(), actual.picked());
    }
}

// The summary's share of a stored point stays small.
TEST(SeriesSummary, CostsAtMostFourBytesAPoint) {
    SeriesData d(10'000'000);
    d.add(noisy(1'000'000, 0, 1, 60), clBlue);
    const std::size_t total = d.memoryBytes();
    chart::SeriesSummary alone;
    alone.update(d.list().y, d.list().colour, 0);
    EXPECT_LE(alone.memoryBytes(), 4 * d.size());
    EXPECT_LE(total, 24 * d.size());
}

} // namespace
