// The point order of a chart series, one by one and batched, its point budget and labels.
#include "SeriesData.h"

#include "ColumnReduction.h"
#include "PointBudgetError.h"
#include "SeriesCases.h"
#include "SeriesFullError.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using chart::SeriesData;
using model::RunPoint;

// The two colours tell the groups apart: points already in the series are added in kOld, the ones
// under test in kNew. describe() works out the group again from y and compares colours, so a merge
// that moved x and y but left the colours behind would fail.
constexpr TColor kOld = clRed;
constexpr TColor kNew = clBlue;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The add-point rule written out literally: append when x is not below the last x, else insert
// after the nearest point, scanning back from the end, whose x is not above it.
struct Reference {
    struct Point {
        double x;
        double y;
        TColor colour;
    };
    std::vector<Point> points;

    std::size_t add(double x, double y, TColor colour) {
        // The empty check comes first because back() needs an element. Testing !(x < last) rather
        // than x > last lets a point of equal x append behind the last one.
        if (points.empty() || !(x < points.back().x)) {
            points.push_back({x, y, colour});
            return points.size() - 1;
        }
        std::size_t i = points.size();
        // Stops just behind the last point whose x is not above the new one, or at 0 when all are
        // above. Adding 2 to 1 2 2 3 steps over the 3 and stops at i = 3, so the new point lands
        // after both equal ones.
        while (i > 0 && !(points[i - 1].x <= x))
            --i;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(i), {x, y, colour});
        return i;
    }
};

// Names the points of a series by where they came from: e0 is the first existing point, n2 the
// third new one. Their y values carry that identity, their colours the group.
std::string describe(const SeriesData& data) {
    std::ostringstream out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The y values serve as ids and must stay whole numbers, below 1000 for existing points
        // and from 1000 on for new ones. A y of 1002 reads back as n2.
        const int id = static_cast<int>(data.y(i));
        const bool isNew = id >= 1000;
        // This has to be an EXPECT: the ASSERT macros return without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(data.colour(i), isNew ? kNew : kOld) << "colour of point " << i;
        out << (i ? " " : "") << (isNew ? 'n' : 'e') << (isNew ? id - 1000 : id);
    }
    return out.str();
}

// Ids follow the order of arrival, not of x: {3, 1, 2, 1} from 1000 gives the two points at x 1
// the ids 1001 and 1003, so a test can see which of them came first.
std::vector<RunPoint> points(const std::vector<double>& xs, int firstId) {
    std::vector<RunPoint> result;
    for (std::size_t i = 0; i < xs.size(); ++i)
        result.push_back({xs[i], static_cast<double>(firstId + static_cast<int>(i))});
    return result;
}

// `existing` goes in first and `added` second; `order` is what describe() must print afterwards.
// The same string holds whether the points come singly, as one batch or in blocks.
struct OrderCase {
    const char* name;
    std::vector<double> existing;
    std::vector<double> added;
    const char* order;
};

// In UnsortedBatch the new points are n0 at 3, n1 at 1, n2 at 2 and n3 at 1. Each goes behind the
// existing point of its x, and n1 stays before n3 because it arrived first. Infinite x values sort
// like other numbers, so -kInf goes to the front and a point at kInf stays behind a later 3.
const OrderCase kOrderCases[] = {
    {"IntoEmpty", {}, {1, 2, 3}, "n0 n1 n2"},
    {"AfterTheEnd", {1, 2, 3}, {3, 4, 5}, "e0 e1 e2 n0 n1 n2"},
    {"SecondRunInterleaves", {1, 2, 3}, {1, 2, 3}, "e0 n0 e1 n1 e2 n2"},
    {"EqualXGoesAfterAllEqual", {1, 2, 2, 3}, {2}, "e0 e1 e2 n0 e3"},
    {"EqualXAmongNewKeepsArrival", {2, 2}, {2, 2}, "e0 e1 n0 n1"},
    {"AtTheFront", {5, 6}, {1, 2}, "n0 n1 e0 e1"},
    {"BetweenEveryPoint", {1, 3, 5}, {0, 2, 4, 6}, "n0 e0 n1 e1 n2 e2 n3"},
    {"UnsortedBatch", {1, 2, 3}, {3, 1, 2, 1}, "e0 n1 n3 e1 n2 e2 n0"},
    {"DescendingBatch", {}, {3, 2, 1}, "n2 n1 n0"},
    {"NegativeZeroAndInfinite", {-1.5, 0, kInf}, {-kInf, 0, 0, 3}, "n0 e0 e1 n1 n2 n3 e2"},
    {"SparseRunIntoDense", {1, 2, 3, 4, 5, 6, 7, 8}, {2.5, 6.5}, "e0 e1 n0 e2 e3 e4 e5 n1 e6 e7"},
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

// Carries nothing but the parameter. Its tests register under the prefix Cases/AddPointOrder, so
// the plain TEST further down can use the same suite name without a clash of fixtures.
class AddPointOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(AddPointOrder, OneByOneFollowsTheRuleAndReturnsPositions) {
    const OrderCase& c = GetParam();
    SeriesData data(1000);
    Reference reference;
    for (const RunPoint& p : points(c.existing, 0)) {
        data.add(p.x, p.y, {}, kOld);
        reference.add(p.x, p.y, kOld);
    }
    // Both add() calls change their list inside the macro, which evaluates each argument once. The
    // lists therefore stay in step, and each returned position is checked at the moment of
    // insertion, before later points shift it.
    for (const RunPoint& p : points(c.added, 1000))
        EXPECT_EQ(data.add(p.x, p.y, {}, kNew), reference.add(p.x, p.y, kNew)) << "x " << p.x;
    EXPECT_EQ(describe(data), c.order);
}

TEST_P(AddPointOrder, BatchedMergeGivesTheSameOrder) {
    const OrderCase& c = GetParam();
    SeriesData data(1000);
    data.add(points(c.existing, 0), kOld);
    // There is no settle() before describe(), so a batch that still waits for its merge must
    // already read in its final order. In IntoEmpty and DescendingBatch the first add() gets an
    // empty block, which must leave the series empty.
    data.add(points(c.added, 1000), kNew);
    EXPECT_EQ(describe(data), c.order);
}

TEST_P(AddPointOrder, BlocksOfARunGiveTheSameOrder) {
    // A run hands its points over in blocks; they must not be merged as if each were the whole.
    const OrderCase& c = GetParam();
    SeriesData data(1000);
    data.add(points(c.existing, 0), kOld);
    const std::vector<RunPoint> added = points(c.added, 1000);
    // With an odd number of points the last block holds one: {1, 2, 3} arrives as {1, 2} and {3}.
    // The explicit size_t is needed because the literal 2 is an int and std::min wants one type.
    for (std::size_t i = 0; i < added.size(); i += 2)
        data.add(std::span(added).subspan(i, std::min<std::size_t>(2, added.size() - i)), kNew);
    EXPECT_EQ(describe(data), c.order);
}

// The case name becomes the last part of the test name, so it must be unique within the table and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, AddPointOrder, testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole x values from 0 to 40 shared by thousands of points make ties the normal case, and a
// running id as y exposes two equal points that changed places. The fixed seed makes a failure
// repeatable, and 300 rounds of at most 29 points stay far below the budget.
TEST(AddPointOrder, RandomMixOfSinglePointsAndBlocksMatchesTheRule) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> smallX(0, 40);
    SeriesData data(100000);
    Reference reference;
    int id = 0;
    for (int round = 0; round < 300; ++round) {
        // A colour per round marks which call a point came from, so a mix-up between neighbouring
        // blocks shows up in the final comparison.
        const TColor colour = static_cast<TColor>(round);
        const int kind = static_cast<int>(random() % 3);
        if (kind == 0) {
            const double x = smallX(random);
            // The position must be right even when earlier blocks have not been merged yet. ASSERT
            // stops at the first difference, since the positions after it would mean little.
            ASSERT_EQ(data.add(x, id, {}, colour), reference.add(x, id, colour));
            ++id;
            continue;
        }
        // An ascending block, like a run's, or an arbitrary one.
        std::vector<RunPoint> block(static_cast<std::size_t>(random() % 30));
        for (RunPoint& p : block)
            p = {static_cast<double>(smallX(random)), static_cast<double>(id++)};
        // Ids are dealt out before the sort, so y need not ascend in a sorted block. That
        // std::sort may swap equal x does no harm, because both lists receive the block as it
        // stands afterwards. The block may also be empty.
        if (kind == 1)
            std::sort(block.begin(), block.end(),
                      [](const RunPoint& a, const RunPoint& b) { return a.x < b.x; });
        data.add(block, colour);
        for (const RunPoint& p : block)
            reference.add(p.x, p.y, colour);
        if (round % 50 == 0) {
            ASSERT_EQ(data.size(), reference.points.size());
        }
    }
    // The loop below indexes the reference by the series' size, so differing sizes have to end the
    // test here.
    ASSERT_EQ(data.size(), reference.points.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(data.x(i), reference.points[i].x) << i;
        ASSERT_EQ(data.y(i), reference.points[i].y) << i;
        ASSERT_EQ(data.colour(i), reference.points[i].colour) << i;
    }
}

TEST(AddPointLabels, LabelsStayWithTheirPointsThroughMerges) {
    SeriesData data(100);
    data.add(points({1, 2, 3}, 0), kOld);
    data.add(2, 50, "middle", kOld);
    data.add(0.5, 51, "front", kOld);
    data.add(points({1, 2, 3, 4}, 1000), kNew);
    // The x values are now 0.5, 1, 1, 2, 2, 2, 3, 3, 4, and this point goes behind both 3s. The
    // labels must then read front, middle, late, although middle was added first.
    data.add(3, 52, "late", kOld);
    std::vector<std::string> labelled;
    // Each label is paired with the first two digits of its point's y, such as 51 from
    // "51.000000". A label that slid to a neighbour would show another number.
    for (std::size_t i = 0; i < data.size(); ++i)
        if (!data.label(i).empty())
            labelled.push_back(std::to_string(data.y(i)).substr(0, 2) + ":" +
                               std::string(data.label(i)));
    EXPECT_EQ(labelled, (std::vector<std::string>{"51:front", "50:middle", "52:late"}));
    EXPECT_EQ(data.label(0), "front");
}

TEST(AddPointLabels, NaNHasNoPlaceInTheOrder) {
    SeriesData data(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so the plain rule would append it and break every later
    // search by x.
    EXPECT_THROW(data.add(nan, 1, {}, kOld), std::invalid_argument);
    // The good point before the NaN must not be kept either, as the size of 0 below shows. This
    // differs from a block over the budget, which keeps what fits.
    EXPECT_THROW(data.add(points({1, nan}, 0), kOld), std::invalid_argument);
    EXPECT_EQ(data.size(), 0u);
}

// `batched` chooses between one block and single points; `kept` lists the x values left in the
// series, in their final order, with a budget of 5.
struct BudgetCase {
    const char* name;
    std::vector<double> existing;
    std::vector<double> added;
    bool batched;
    std::vector<double> kept;
};

// The budget cuts by arrival, not by x. In UnsortedBatchKeepsItsFirstPoints there is room for two
// of {9, 0, 5}: 9 and 0 stay and 5 is dropped, although it would sort before 9.
const BudgetCase kBudgetCases[] = {
    {"BatchKeepsWhatFits", {1, 2, 3}, {4, 5, 6, 7}, true, {1, 2, 3, 4, 5}},
    {"InterleavedBatchKeepsWhatFits", {1, 2, 3}, {1, 2, 3}, true, {1, 1, 2, 2, 3}},
    {"UnsortedBatchKeepsItsFirstPoints", {1, 2, 3}, {9, 0, 5}, true, {0, 1, 2, 3, 9}},
    {"OneByOneStopsAtTheLimit", {1, 2, 3}, {0, 8, 7}, false, {0, 1, 2, 3, 8}},
    {"FullSeriesTakesNothing", {1, 2, 3, 4, 5}, {0}, true, {1, 2, 3, 4, 5}},
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.name;
}

class PointBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(PointBudget, ThrowsWithTheMessageAndKeepsThePointsThatFit) {
    const BudgetCase& c = GetParam();
    SeriesData data(5);
    data.add(points(c.existing, 0), kOld);
    try {
        if (c.batched) {
            data.add(points(c.added, 1000), kNew);
        } else {
            for (const RunPoint& p : points(c.added, 1000))
                data.add(p.x, p.y, {}, kNew);
        }
        // FAIL() returns from the test, so a series that took too many points is reported here and
        // the checks below are skipped.
        FAIL() << "no SeriesFullError";
    } catch (const SeriesFullError& e) {
        EXPECT_STREQ(e.what(), "A chart holds at most 5 points per series; the run stopped there");
        // What the call that threw kept: the rest of the budget for a block, none for a point.
        EXPECT_EQ(e.stored(), c.batched ? c.kept.size() - c.existing.size() : 0u);
    }
    // The series must stay readable after the exception, with the points that fitted already in
    // their places among the old ones.
    std::vector<double> kept;
    for (std::size_t i = 0; i < data.size(); ++i)
        kept.push_back(data.x(i));
    EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointBudget, testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run's record tells a full chart from an error by this base class.
TEST(PointBudget, IsAModelPointBudgetErrorSoTheRunEndsWithTheBudget) {
    // With a budget of 0 the very first point is over it. EXPECT_THROW accepts a derived type, so
    // this checks the inheritance and not the exact class.
    SeriesData data(0);
    EXPECT_THROW(data.add(1, 1, {}, kOld), model::PointBudgetError);
}

// Clearing in each state the list can be in: settled, with a run pending a merge, with labels,
// and full. Afterwards the series behaves as a new one: whole budget, order from scratch.
TEST(Clear, EmptiesEveryStateAndTheSeriesStartsAgain) {
    // The budget is exactly the 3 + 2 + 1 points added next, so that the series is full as well as
    // labelled when it is cleared.
    SeriesData data(6);
    data.add(points({1, 2, 3}, 0), kOld);
    data.add(points({1, 2}, 1000), kNew); // pending, not yet merged
    data.add(1.5, 60, "labelled", kOld);  // merges; full now
    EXPECT_THROW(data.add(9, 9, {}, kOld), SeriesFullError);
    // Taken after the refused point, so the difference checked below can only come from clear().
    const auto before = data.revision();

    data.clear();
    EXPECT_EQ(data.size(), 0u);
    EXPECT_NE(data.revision(), before);
    EXPECT_FALSE(data.yRange());
    EXPECT_FALSE(data.xRange());
    // Clearing has to give the storage back, not just set the number of points to zero.
    EXPECT_EQ(data.memoryBytes(), 0u);

    // These six points use the whole budget again. If clear() left any old point counted, the
    // second block would throw.
    data.add(points({4, 5, 6}, 0), kOld);
    data.add(points({4, 5, 6}, 1000), kNew);
    EXPECT_EQ(describe(data), "e0 n0 e1 n1 e2 n2");
    EXPECT_EQ(data.label(0), "");
    EXPECT_EQ(data.yRange(), (chart::ValueRange{0, 1002}));
    // The loads are 0, 1, 2 and 1000 to 1002. Zero is not above zero, so the positive range starts
    // at 1 while the full range starts at 0.
    EXPECT_EQ(data.positiveYRange(), (chart::ValueRange{1, 1002}));
    EXPECT_EQ(data.xRange(), (chart::ValueRange{4, 6}));
    EXPECT_THROW(data.add(7, 7, {}, kOld), SeriesFullError);
}

// A second run waits after the list until settle() merges it; every reader meanwhile sees each
// point at its place in the merged order, and reading changes nothing.
TEST(WaitingRun, ReadersSeeItsPointsInPlaceAndSettleMovesNone) {
    SeriesData data(1000);
    data.add(points({1, 2, 2, 3, 5, 8}, 0), kOld);
    // A labelled point joins the list at once, which is why the list holds 7 points below while
    // the unlabelled run after it still waits. Its y of 6 makes it e6, between e3 at x 3 and e4 at
    // x 5.
    data.add(4, 6, "four", kOld);
    data.add(points({0, 2, 3, 3, 6, 9}, 1000), kNew);
    data.add(points({9, 10}, 1006), kNew); // goes on with the waiting run
    ASSERT_FALSE(data.settled());
    EXPECT_EQ(data.list().size(), 7u) << "the list holds the settled points only";
    // Both counters are read while the run waits. Its points were counted on arrival, so settle()
    // must leave the counters alone; otherwise a reader would take an unchanged order for a new
    // one.
    const auto revision = data.revision();
    const auto rewrites = data.rewriteRevision();

    const std::string waiting = describe(data);
    std::vector<std::string> labels;
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i < data.size(); ++i)
        labels.emplace_back(data.label(i));
    // The probes cover x below and above all points, x of existing and waiting points, and a gap
    // at 2.5. At x 3 the equal points come from both sides, e3 from the list and n2 and n3 from
    // the run, at places 5 to 7.
    for (const double x : {-1.0, 0.0, 2.0, 2.5, 3.0, 9.0, 11.0})
        bounds.insert(bounds.end(), {data.lowerBound(x), data.upperBound(x)});
    EXPECT_EQ(waiting, "n0 e0 e1 e2 n1 e3 n2 n3 e6 e4 n4 e5 n5 n6 n7");
    EXPECT_FALSE(data.settled()) << "reading merged nothing";
    EXPECT_EQ(data.xRange(), (chart::ValueRange{0, 10}));

    data.settle();
    EXPECT_TRUE(data.settled());
    EXPECT_EQ(data.list().size(), data.size());
    EXPECT_EQ(describe(data), waiting);
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data.label(i), labels[i]) << i;
    std::vector<std::size_t> settledBounds;
    for (const double x : {-1.0, 0.0, 2.0, 2.5, 3.0, 9.0, 11.0})
        settledBounds.insert(settledBounds.end(), {data.lowerBound(x), data.upperBound(x)});
    EXPECT_EQ(settledBounds, bounds);
    // The points are those counted when the run came, now in their places.
    EXPECT_EQ(data.revision(), revision);
    EXPECT_EQ(data.rewriteRevision(), rewrites);
    // In the list alone this point stood at place 4; the four new points n0, n1, n2 and n3 before
    // it move it to 8, and the label has to follow.
    EXPECT_EQ(data.label(8), "four");
}

// `all` spans the finite loads and `positive` the finite loads above zero; each is empty when no
// load qualifies.
struct RangeCase {
    const char* name;
    std::vector<double> loads;
    std::optional<chart::ValueRange> all;
    std::optional<chart::ValueRange> positive;
};

// Neither 0 nor -0.0 counts as positive, but the smallest denormal, 4.9e-324, does. Infinities and
// NaN are passed over, so a single 5 among them gives the range 5 to 5.
const RangeCase kRangeCases[] = {
    {"Empty", {}, std::nullopt, std::nullopt},
    {"AllAboveZero", {3, 1, 2}, chart::ValueRange{1, 3}, chart::ValueRange{1, 3}},
    {"CrossingZero", {-6.5, 0, 2, 300}, chart::ValueRange{-6.5, 300}, chart::ValueRange{2, 300}},
    {"AtOrBelowZero", {0, -1, -0.0}, chart::ValueRange{-1, 0}, std::nullopt},
    {"InfinitiesAndNaN",
     {kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), 5},
     chart::ValueRange{5, 5},
     chart::ValueRange{5, 5}},
    {"Extremes",
     {-1.7e308, 4.9e-324, 1.7e308},
     chart::ValueRange{-1.7e308, 1.7e308},
     chart::ValueRange{4.9e-324, 1.7e308}},
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadRange : public testing::TestWithParam<RangeCase> {};

// One by one or in a block, the ranges of the finite loads, all of them and those above zero.
TEST_P(LoadRange, FollowsTheFiniteLoads) {
    const RangeCase& c = GetParam();
    std::vector<RunPoint> block;
    // The index as x keeps the points ascending, so both series only append and the loads alone
    // decide the result.
    for (std::size_t i = 0; i < c.loads.size(); ++i)
        block.push_back({static_cast<double>(i), c.loads[i]});
    SeriesData single(100);
    for (const RunPoint& p : block)
        single.add(p.x, p.y, {}, kOld);
    SeriesData batched(100);
    batched.add(block, kOld);
    for (const SeriesData* data : {&single, &batched}) {
        EXPECT_EQ(data->yRange(), c.all);
        EXPECT_EQ(data->positiveYRange(), c.positive);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadRange, testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the reduction must keep for a column's stretch of one colour.
TEST(ColumnReduction, KeepsExtremesAndColourChangesOfEveryColumn) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    const std::size_t n = 20000;
    std::vector<double> x(n), y(n);
    std::vector<TColor> c(n);
    // x runs from 0 to 199.99, beyond the view on both sides. Of every three groups of 700 points
    // one is red and two are green, so a stretch of one colour is at least 700 points long.
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>(i) * 0.01;
        y[i] = noise(random);
        c[i] = (i / 700) % 3 == 0 ? clRed : clGreen;
    }
    const int columns = 50;
    const double lower = 20;
    const double upper = 180;
    chart::ColumnReduction reduction;
    reduction.reduceByScan({x, y, c}, series_cases::view(lower, upper, columns));
    const std::vector<std::size_t>& picked = reduction.picked();
    ASSERT_TRUE(std::is_sorted(picked.begin(), picked.end()));
    // A stretch needs at most four points: its two ends, its lowest and its highest. A column of
    // 3.2 covers about 320 points, fewer than the shortest colour run, so it holds at most two
    // stretches. With the two neighbours outside, the bound is 50 * 4 * 2 + 2 = 402.
    ASSERT_LT(picked.size(), static_cast<std::size_t>(columns) * 4 * 2 + 2);
    auto has = [&](std::size_t i) { return std::binary_search(picked.begin(), picked.end(), i); };
    // The neighbours just outside the view, for the lines that leave it.
    const std::size_t first = 2000;
    // Point 18000 lies at x 180, on the upper edge, and still belongs to the view; the neighbour
    // outside is the one after it.
    const std::size_t last = 18000;
    EXPECT_TRUE(has(first - 1));
    EXPECT_TRUE(has(last + 1));
    EXPECT_FALSE(has(first - 2));
    const double width = (upper - lower) / columns;
    for (int col = 0; col < columns; ++col) {
        // Starting from an inverted range lets a column without points fail the check below
        // instead of passing unexamined.
        std::size_t begin = n;
        std::size_t end = 0;
        for (std::size_t i = first; i <= last; ++i) {
            // A point on a column boundary belongs to the column that starts there.
            int at = 0;
            // The cap on the column matters for x 180, which would otherwise fall into a column 50
            // that does not exist; it belongs to column 49.
            while (at + 1 < columns && lower + (at + 1) * width <= x[i])
                ++at;
            if (at == col) {
                begin = std::min(begin, i);
                end = i + 1;
            }
        }
        ASSERT_LT(begin, end);
        for (std::size_t from = begin; from < end;) {
            std::size_t to = from;
            while (to < end && c[to] == c[from])
                ++to;
            // On ties minmax_element returns the first lowest but the last highest point. The
            // continuous noise makes ties very unlikely; loads with repeated values would need an
            // agreed choice between equal points.
            const auto [low, high] = std::minmax_element(y.begin() + static_cast<long>(from),
                                                         y.begin() + static_cast<long>(to));
            // Both ends of a stretch must be kept so that the line enters and leaves the column,
            // and changes colour, at the right points.
            EXPECT_TRUE(has(from) && has(to - 1)) << "stretch ends in column " << col;
            EXPECT_TRUE(has(static_cast<std::size_t>(low - y.begin()))) << "low, column " << col;
            EXPECT_TRUE(has(static_cast<std::size_t>(high - y.begin()))) << "high, column " << col;
            from = to;
        }
    }
}

} // namespace
