// Many runs merged into one series, in every order they can come in: each point's x, y, colour,
// run and label against a plain vector that inserts by the add-point rule, and the summary's
// stretches against a scan of the merged points. A short run among the first points of a long
// list leaves the points after it where they are. A merge's summary made in pieces on several
// threads is the one of a single pass.
#include "PageArray.h"
#include "SeriesCases.h"
#include "SeriesData.h"
#include "SeriesSummary.h"
#include "Spread.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <vector>

namespace {

using chart::SeriesData;
using model::RunPoint;

using series_cases::kColours;
using series_cases::kInf;
using series_cases::scannedStretch;

constexpr std::size_t kRuns = 10'000;

// The series as a plain vector of points and the add-point rule: a point goes after every point
// whose x is not above its own, that is after every point of its x that came before it. The
// vector keeps the points as they came; a stable sort by x puts them in that order.
struct Model {
    struct Point {
        double x;
        double y;
        TColor colour;
        std::uint64_t run;
        std::string label;
    };
    std::vector<Point> points;

    void add(const std::vector<RunPoint>& run, TColor colour, std::uint64_t number) {
        for (const RunPoint& p : run)
            points.push_back({p.x, p.y, colour, number, {}});
    }

    std::vector<Point> ordered() const {
        std::vector<Point> result = points;
        std::stable_sort(result.begin(), result.end(),
                         [](const Point& a, const Point& b) { return a.x < b.x; });
        return result;
    }
};

// Where run r of kRuns starts, and how far apart its points are; its length is random.
struct Order {
    const char* name;
    // Points of a first long run, before the others (0 for none).
    std::size_t longRun;
    std::function<double(std::size_t r, std::mt19937& random)> start;
    double step;
};

void PrintTo(const Order& o, std::ostream* out) {
    *out << o.name;
}

double uniform(std::mt19937& random, double lower, double upper) {
    return std::uniform_real_distribution<double>(lower, upper)(random);
}

const Order kOrders[] = {
    // Each run begins a little after the one before and overlaps its end.
    {"Ascending", 0, [](std::size_t r, std::mt19937&) { return 3.0 * static_cast<double>(r); }, 1},
    // Each run lands before all earlier ones, overlapping the first of them.
    {"Descending", 0,
     [](std::size_t r, std::mt19937&) { return 3.0 * static_cast<double>(kRuns - r); }, 1},
    {"Random", 0, [](std::size_t, std::mt19937& random) { return uniform(random, 0, 30'000); },
     1.5},
    // Start-up runs into a long first run: among its first points, in the middle, at its end.
    {"RunsAtTheFront", 30'000,
     [](std::size_t, std::mt19937& random) { return uniform(random, -50, 300); }, 1},
    {"RunsInTheMiddle", 30'000,
     [](std::size_t, std::mt19937& random) { return uniform(random, 14'000, 16'000); }, 1},
    {"RunsAtTheBack", 30'000,
     [](std::size_t, std::mt19937& random) { return uniform(random, 29'700, 30'100); }, 1},
    // Whole numbers only: many points of one x, which keep the order they came in.
    {"EqualX", 0,
     [](std::size_t, std::mt19937& random) { return std::floor(uniform(random, 0, 60)); }, 1},
    // Every run over the same steps, as runs of the same inputs are.
    {"SameSteps", 0, [](std::size_t, std::mt19937&) { return 1.0; }, 1},
};

class ManyRuns : public testing::TestWithParam<Order> {};

// Checks every point, and the summary's stretches from random places under every rule against
// a scan of the points.
void expectSame(SeriesData& data, const Model& model, std::mt19937& random, const char* when) {
    const std::vector<Model::Point> points = model.ordered();
    ASSERT_EQ(data.size(), points.size()) << when;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Model::Point& p = points[i];
        ASSERT_EQ(data.x(i), p.x) << when << ", point " << i;
        ASSERT_EQ(data.y(i), p.y) << when << ", point " << i;
        ASSERT_EQ(data.colour(i), p.colour) << when << ", point " << i;
        ASSERT_EQ(data.run(i), p.run) << when << ", point " << i;
        ASSERT_EQ(data.label(i), p.label) << when << ", point " << i;
    }
    data.settle();
    const chart::SeriesPoints list = data.list();
    ASSERT_EQ(list.size(), points.size());
    ASSERT_EQ(list.summary->size(), list.size());
    const std::size_t n = list.size();
    // From every point, the stretch of one colour within the next 64 points: every block's
    // colour, and whether it goes on with the colour before it.
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t b = std::min(n, a + 64);
        std::size_t to = a + 1;
        while (to < b && list.colour[to] == list.colour[a])
            ++to;
        ASSERT_EQ(list.summary->stretch(list.y, list.colour, a, b, {true, false}).end, to)
            << when << ", one colour from " << a;
    }
    for (int trial = 0; trial < 300; ++trial) {
        // Short stretches and long ones, from the first point and to the last among them.
        std::size_t a = trial % 7 == 0 ? 0 : random() % n;
        std::size_t b = trial % 5 == 0 ? n : std::min(n, a + 1 + random() % (trial % 2 ? 40 : n));
        for (const chart::StretchRule rule :
             {chart::StretchRule{false, false}, chart::StretchRule{true, false},
              chart::StretchRule{false, true}, chart::StretchRule{true, true}}) {
            const chart::Stretch want = scannedStretch(list.y, list.colour, a, b, rule);
            const chart::Stretch got = list.summary->stretch(list.y, list.colour, a, b, rule);
            ASSERT_EQ(got.end, want.end) << when << " [" << a << ", " << b << ")";
            ASSERT_EQ(got.lowest, want.lowest) << when << " [" << a << ", " << b << ")";
            ASSERT_EQ(got.highest, want.highest) << when << " [" << a << ", " << b << ")";
        }
    }
}

// Runs of the order's into one series, checked against the vector now and then.
void mergeInOrder(const Order& order) {
    std::mt19937 random(20261225);
    SeriesData data(2'000'000);
    Model model;
    std::uint64_t id = 0;
    // A load of its own for every point, crossing zero now and then, so that the summary's
    // extremes and sides of zero name one place.
    auto load = [&id] {
        const double v = std::sin(static_cast<double>(id) * 0.37) * 500 + 100;
        return ++id % 1000 == 0 ? kInf : v;
    };
    auto addRun = [&](std::uint64_t number, std::vector<RunPoint> run, TColor colour) {
        data.startRun(number);
        // In blocks of a few points, as a run hands them over.
        for (std::size_t i = 0; i < run.size();) {
            const std::size_t count = std::min<std::size_t>(1 + random() % 7, run.size() - i);
            data.add(std::span(run).subspan(i, count), colour);
            i += count;
        }
        model.add(run, colour, number);
    };
    if (order.longRun > 0) {
        std::vector<RunPoint> first(order.longRun);
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = {static_cast<double>(i), load()};
        addRun(1, first, clWhite);
    }
    for (std::size_t r = 0; r < kRuns; ++r) {
        const std::uint64_t number = r + 2;
        const double start = order.start(r, random);
        std::vector<RunPoint> run(1 + random() % 20);
        for (std::size_t k = 0; k < run.size(); ++k)
            run[k] = {start + order.step * static_cast<double>(k), load()};
        addRun(number, run, kColours[(r / 3) % 4]);
        // Now and then a labelled point, which goes in at once; the merges move it with its
        // point.
        if (r % 97 == 0) {
            const double x = start + 0.5;
            const double y = load();
            data.add(x, y, "mark " + std::to_string(r), clYellow);
            model.points.push_back({x, y, clYellow, number, "mark " + std::to_string(r)});
        }
        if (r % 2500 == 1249) {
            expectSame(data, model, random, ("after run " + std::to_string(r)).c_str());
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
    expectSame(data, model, random, "at the end");
}

TEST_P(ManyRuns, MergeAsTheVectorDoes) {
    mergeInOrder(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Orders, ManyRuns, testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// A limit on the address space, far above what the process takes, for as long as it lives.
class AddressSpaceLimit {
public:
    AddressSpaceLimit() {
        getrlimit(RLIMIT_AS, &before_);
        rlimit limited = before_;
        limited.rlim_cur = std::min<rlim_t>(before_.rlim_max, rlim_t{1} << 46);
        set_ = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

// Under a limit on the address space the room before the first point would take from the
// points themselves; the series merge from the back, as they always can.
TEST(MergeUnderAnAddressSpaceLimit, MovesThePointsAfterTheRunAndKeepsTheOrder) {
    const AddressSpaceLimit limit;
    ASSERT_TRUE(limit.set());
    SeriesData data(3'000'000);
    std::vector<RunPoint> first(100'000);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = {static_cast<double>(i + 1), 100};
    data.add(first, clRed);
    const double* start = data.list().x.data();
    data.startRun(2);
    data.add(std::vector<RunPoint>{{0.5, 200}, {1.5, 200}}, clBlue);
    data.settle();
    EXPECT_EQ(data.list().x.data(), start);
    EXPECT_EQ(data.x(0), 0.5);
    EXPECT_EQ(data.x(2), 1.5);
    EXPECT_EQ(data.x(3), 2);
    // The orders that merge at the front most.
    for (const Order& order : kOrders) {
        const std::string name = order.name;
        if (name != "RunsAtTheFront" && name != "EqualX")
            continue;
        SCOPED_TRACE(name);
        mergeInOrder(order);
    }
}

// A summary whose list grew at its front: the points before the first that stayed are new, so
// are the blocks that hold them and the block after them, whose first point may no longer go
// on with the colour before it; the others are kept.
struct FrontGrowth {
    const char* name;
    std::size_t points;  // before the growth
    std::size_t added;   // at the front
    std::size_t changed; // new points from the first on, the added ones among them
};

void PrintTo(const FrontGrowth& g, std::ostream* out) {
    *out << g.name;
}

// The list's first point lies 4096 positions after the blocks' origin (room for 1000 at its
// front, rounded up to a power of 16), so `added` + 16 k ends on a block.
const FrontGrowth kGrowths[] = {
    {"OnePointAdded", 5000, 1, 1},
    {"ChangesEndInsideABlock", 5000, 37, 50},
    {"ChangesEndOnABlock", 5000, 37, 37 + 16 * 5},
    {"ChangesEndOnABlockOfBlocks", 5000, 300, 300 + 256 * 2},
    {"AllChanged", 5000, 100, 5100},
    {"MoreAddedThanThereWere", 20, 999, 1019},
    {"IntoAnEmptyList", 0, 500, 500},
};

class SummaryFrontGrowth : public testing::TestWithParam<FrontGrowth> {};

TEST_P(SummaryFrontGrowth, DescribesThePointsAsAFreshOneWould) {
    if (chart::addressSpaceLimited())
        GTEST_SKIP() << "the address space has a limit: the summary has no room at the front";
    const FrontGrowth& g = GetParam();
    std::mt19937 random(7);
    // Colours in long runs, so that whole blocks go on with the colour before them, and loads
    // that cross zero.
    std::vector<double> y(g.points);
    std::vector<TColor> colour(g.points);
    for (std::size_t i = 0; i < g.points; ++i) {
        y[i] = std::sin(static_cast<double>(i) * 0.1) * 100;
        colour[i] = kColours[(i / 1000) % 3];
    }
    chart::SeriesSummary summary(1000);
    summary.update(y, colour, 0);
    ASSERT_EQ(summary.frontRoom(), 4096u);
    // The new first points in another colour than the ones they take the place of, the last of
    // them in the colour of none of its neighbours.
    std::vector<double> grownY(g.points + g.added);
    std::vector<TColor> grownColour(grownY.size());
    for (std::size_t i = 0; i < grownY.size(); ++i) {
        const bool isNew = i < g.changed;
        grownY[i] = isNew ? std::cos(static_cast<double>(i)) * 300 : y[i - g.added];
        grownColour[i] = !isNew               ? colour[i - g.added]
                         : i + 1 == g.changed ? clWhite
                                              : kColours[3 - (i / 7) % 2];
    }
    summary.reserve(grownY.size(), g.added);
    summary.updateFront(grownY, grownColour, g.added, g.changed);
    ASSERT_EQ(summary.size(), grownY.size());
    EXPECT_EQ(summary.frontRoom(), 4096u - g.added);
    const std::size_t n = grownY.size();
    for (const chart::StretchRule rule :
         {chart::StretchRule{true, false}, chart::StretchRule{false, true},
          chart::StretchRule{true, true}}) {
        for (std::size_t a = 0; a < n; ++a) {
            for (const std::size_t length : {std::size_t{40}, std::size_t{700}}) {
                const std::size_t b = std::min(n, a + length);
                const chart::Stretch want = scannedStretch(grownY, grownColour, a, b, rule);
                const chart::Stretch got = summary.stretch(grownY, grownColour, a, b, rule);
                ASSERT_EQ(got.end, want.end) << "from " << a << " to " << b;
                ASSERT_EQ(got.lowest, want.lowest) << "from " << a << " to " << b;
                ASSERT_EQ(got.highest, want.highest) << "from " << a << " to " << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Growths, SummaryFrontGrowth, testing::ValuesIn(kGrowths),
                         [](const auto& info) { return std::string(info.param.name); });

// The start-up run into long series: the points after its last place keep their place in
// memory, and the summary of them stays as it was while the run's points take their places.
TEST(MergeAtTheFront, LeavesThePointsAfterTheRunWhereTheyAre) {
    if (chart::addressSpaceLimited())
        GTEST_SKIP() << "the address space has a limit: merges move the points after the run";
    SeriesData data(3'000'000);
    std::vector<RunPoint> first(1'000'000);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = {static_cast<double>(i + 1), 100.0 - 1e-6 * static_cast<double>(i)};
    data.add(first, clRed);
    const double* tail = &data.list().x[500];
    std::vector<RunPoint> run;
    for (int step = 0; step < 300; ++step)
        run.push_back({static_cast<double>(step), 200.0 - 0.1 * step});
    data.startRun(2);
    data.add(run, clBlue);
    data.settle();
    // 300 run points, and the list's first 299 (x 1 to 299) among them.
    ASSERT_EQ(data.size(), first.size() + run.size());
    EXPECT_EQ(&data.list().x[500 + run.size()], tail);
    EXPECT_EQ(data.x(0), 0);
    EXPECT_EQ(data.colour(0), clBlue);
    EXPECT_EQ(data.x(1), 1);
    EXPECT_EQ(data.colour(1), clRed);
    EXPECT_EQ(data.run(1), 0u);
    EXPECT_EQ(data.x(598), 299);
    EXPECT_EQ(data.run(598), 2u);
    EXPECT_EQ(data.x(599), 300);
    EXPECT_EQ(data.run(599), 0u);
    // The whole list's extremes: the run's first point is the highest, the list's last the
    // lowest.
    const chart::SeriesPoints list = data.list();
    const chart::Stretch all = list.summary->stretch(list.y, list.colour, 0, list.size(), {});
    EXPECT_EQ(all.end, list.size());
    EXPECT_EQ(all.highest, 0u);
    EXPECT_EQ(all.lowest, list.size() - 1);
    // A second start-up run goes in front of both.
    std::vector<RunPoint> again;
    for (int step = 0; step < 100; ++step)
        again.push_back({static_cast<double>(step) - 0.5, 300.0});
    data.startRun(3);
    data.add(again, clGreen);
    data.settle();
    EXPECT_EQ(&data.list().x[500 + run.size() + again.size()], tail);
    EXPECT_EQ(data.x(0), -0.5);
    EXPECT_EQ(data.run(0), 3u);
    const chart::SeriesPoints now = data.list();
    const chart::Stretch whole = now.summary->stretch(now.y, now.colour, 0, now.size(), {});
    EXPECT_EQ(whole.highest, 0u);
    EXPECT_EQ(whole.lowest, now.size() - 1);
}

} // namespace

// A run's points that come after a first run of 1000 points at steps 1 to 1000: blocks of
// points a step apart, each from the run of its number, and what settle() then tells of the
// merge: nothing for several runs' points, otherwise their run, number and lowest and highest x.
struct TellsCase {
    const char* name;
    struct Block {
        std::uint64_t run;
        double from;
        std::size_t count;
    };
    std::vector<Block> blocks;
    // Merged at the front where the address space has room for it, else from the back.
    bool front;
    bool told;
    std::uint64_t run;
    std::size_t count;
    double lowest;
    double highest;
};

void PrintTo(const TellsCase& c, std::ostream* out) {
    *out << c.name;
}

const TellsCase kTells[] = {
    {"AmongTheFirstPoints", {{2, 0.5, 10}}, true, true, 2, 10, 0.5, 9.5},
    {"AmongTheLastPoints", {{2, 990.5, 10}}, false, true, 2, 10, 990.5, 999.5},
    {"InBlocksPastTheLast", {{2, 995.5, 3}, {2, 998.5, 5}}, false, true, 2, 8, 995.5, 1002.5},
    {"OnStepsOfTheList", {{2, 1, 1000}}, false, true, 2, 1000, 1, 1000},
    {"OfTwoRunsAtTheFront", {{2, 0.5, 3}, {3, 3.5, 3}}, true, false, 0, 0, 0, 0},
    {"OfTwoRuns", {{2, 980.5, 3}, {3, 983.5, 3}}, false, false, 0, 0, 0, 0},
};

class MergeTold : public testing::TestWithParam<TellsCase> {};

TEST_P(MergeTold, IsTheRunsPointsAndTheRewritesAroundThem) {
    const TellsCase& c = GetParam();
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "merged from the back, the address space limited" : "unlimited");
        std::optional<AddressSpaceLimit> limit;
        if (limited) {
            limit.emplace();
            ASSERT_TRUE(limit->set());
        }
        SeriesData data(100'000);
        std::vector<RunPoint> first(1000);
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = {static_cast<double>(i + 1), 100};
        data.startRun(1);
        data.add(first, clRed);
        const std::uint64_t before = data.rewriteRevision();
        for (const TellsCase::Block& b : c.blocks) {
            std::vector<RunPoint> block(b.count);
            for (std::size_t i = 0; i < b.count; ++i)
                block[i] = {b.from + static_cast<double>(i), 50};
            data.startRun(b.run);
            data.add(block, clBlue);
        }
        ASSERT_FALSE(data.settled());
        const std::uint64_t waited = data.rewriteRevision();
        EXPECT_GT(waited, before);
        const double* start = data.list().x.data();
        data.settle();
        EXPECT_EQ(data.rewriteRevision(), waited);
        EXPECT_EQ(data.list().x.data() < start, c.front && !limited);
        const auto& merge = data.lastMerge();
        ASSERT_EQ(merge.has_value(), c.told);
        if (!c.told)
            continue;
        EXPECT_EQ(merge->rewriteBefore, before);
        EXPECT_EQ(merge->rewriteAfter, waited);
        EXPECT_EQ(merge->sizeBefore, first.size());
        EXPECT_EQ(merge->count, c.count);
        EXPECT_EQ(merge->run, c.run);
        EXPECT_EQ(merge->lowest, c.lowest);
        EXPECT_EQ(merge->highest, c.highest);
        // The run's points from the lowest x to the highest are the ones merged.
        std::size_t found = 0;
        for (std::size_t i = data.lowerBound(c.lowest); i < data.upperBound(c.highest); ++i)
            found += data.listRun(i) == c.run;
        EXPECT_EQ(found, c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Merges, MergeTold, testing::ValuesIn(kTells),
                         [](const auto& info) { return std::string(info.param.name); });

// A merge is told until the next one or a clear; a settle() with nothing waiting keeps it.
TEST(MergeTold, LastsUntilTheNextMergeOrAClear) {
    SeriesData data(1000);
    data.startRun(1);
    data.add(std::vector<RunPoint>{{1, 1}, {2, 2}, {3, 3}}, clRed);
    data.settle();
    EXPECT_FALSE(data.lastMerge());
    data.startRun(2);
    data.add(std::vector<RunPoint>{{1, 5}, {2, 6}}, clBlue);
    data.settle();
    ASSERT_TRUE(data.lastMerge());
    EXPECT_EQ(data.lastMerge()->run, 2u);
    data.add(std::vector<RunPoint>{{4, 7}}, clBlue);
    data.settle();
    ASSERT_TRUE(data.lastMerge());
    EXPECT_EQ(data.lastMerge()->count, 2u);
    data.startRun(3);
    data.add(std::vector<RunPoint>{{1.5, 5}}, clBlue);
    data.settle();
    ASSERT_TRUE(data.lastMerge());
    EXPECT_EQ(data.lastMerge()->run, 3u);
    EXPECT_EQ(data.lastMerge()->sizeBefore, 6u);
    data.clear();
    EXPECT_FALSE(data.lastMerge());
}

// A merge whose summary of the moved points is made again in pieces, started the other way round
// on threads of their own, leaves the series exactly as a merge in one pass does.
struct SharedMerge {
    const char* name;
    // The waiting run: `count` points from step `from` of the list's, `apart` steps apart, the
    // load of every `stride`-th point one of a zero of either sign, a NaN and infinities.
    double from;
    std::size_t count;
    double apart;
    std::size_t stride = 0;
    // A short run among the first points moves those before it and makes their blocks alone.
    bool inPieces = true;
};

void PrintTo(const SharedMerge& c, std::ostream* out) {
    *out << c.name;
}

// Long enough for the summary's first level to be made in several pieces.
constexpr std::size_t kLongList = 1'300'000;

const SharedMerge kSharedMerges[] = {
    {"InTheMiddle", kLongList / 2 + 0.5, 1000, 1},
    {"OnTheListsOwnSteps", kLongList / 2, 1000, 1},
    {"FromTheFirstStepPastTheLast", 0.25, 1000, kLongList / 999.0},
    {"FromTheMiddlePastTheLast", kLongList / 2 + 0.5, 1000, 700},
    {"LoadsNotFiniteAndZeros", kLongList / 2 + 0.5, 4000, 7, 3},
    // The summary's blocks of the last points alone, and of the first points alone.
    {"NearTheEnd", kLongList - 600.5, 1000, 1, 0, false},
    {"AtTheFront", 0.5, 300, 1, 0, false},
};

class SharedSettle : public testing::TestWithParam<SharedMerge> {};

TEST_P(SharedSettle, LeavesTheSeriesAsOnePassDoes) {
    const SharedMerge& c = GetParam();
    std::size_t pieces = 0;
    const chart::Spread spread = series_cases::reversedSpread(pieces);
    std::vector<RunPoint> list(kLongList);
    for (std::size_t k = 0; k < kLongList; ++k)
        list[k] = {static_cast<double>(k), 500 * std::exp(-static_cast<double>(k) / 3e5)};
    const double odd[] = {-0.0, 0.0, kInf, std::nan(""), -kInf};
    std::vector<RunPoint> run(c.count);
    for (std::size_t k = 0; k < c.count; ++k)
        run[k] = {c.from + static_cast<double>(k) * c.apart,
                  c.stride != 0 && k % c.stride == 0 ? odd[(k / c.stride) % std::size(odd)]
                                                     : 100 + std::cos(static_cast<double>(k))};
    SeriesData shared(3'000'000);
    SeriesData plain(3'000'000);
    for (SeriesData* data : {&shared, &plain}) {
        data->startRun(1);
        for (std::size_t k = 0; k < kLongList; k += 100'000)
            data->add(std::span(list).subspan(k, std::min<std::size_t>(100'000, kLongList - k)),
                      kColours[(k / 100'000) % 3]);
        data->startRun(2);
        data->add(run, clYellow);
        ASSERT_FALSE(data->settled());
    }
    shared.settle(spread);
    plain.settle();
    EXPECT_EQ(pieces > 1, c.inPieces);
    ASSERT_TRUE(shared.settled());
    ASSERT_EQ(shared.size(), plain.size());
    EXPECT_EQ(shared.revision(), plain.revision());
    EXPECT_EQ(shared.rewriteRevision(), plain.rewriteRevision());
    EXPECT_EQ(shared.yRange(), plain.yRange());
    EXPECT_EQ(std::signbit(shared.yRange()->lower), std::signbit(plain.yRange()->lower));
    EXPECT_EQ(shared.positiveYRange(), plain.positiveYRange());
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const bool same =
            shared.x(i) == plain.x(i) &&
            (shared.y(i) == plain.y(i) || (std::isnan(shared.y(i)) && std::isnan(plain.y(i)))) &&
            shared.colour(i) == plain.colour(i) && shared.run(i) == plain.run(i);
        ASSERT_TRUE(same) << "point " << i;
    }
    const chart::SeriesPoints a = shared.list();
    const chart::SeriesPoints b = plain.list();
    ASSERT_EQ(a.summary->levels(), b.summary->levels());
    for (std::size_t level = 0; level < a.summary->levels(); ++level)
        for (std::size_t p = 0; p < a.size(); p += chart::SeriesSummary::span(level))
            ASSERT_EQ(a.summary->yBounds(level, p), b.summary->yBounds(level, p))
                << "level " << level << ", block at " << p;
    // Where stretches end tells the colour marks apart too, and the scan of the points is what
    // both must find.
    for (std::size_t from = 0; from < a.size(); from += 65'537) {
        const auto got = a.summary->stretch(a.y, a.colour, from, a.size(), {true, true});
        const auto want = scannedStretch(b.y, b.colour, from, b.size(), {true, true});
        ASSERT_EQ(std::tie(got.end, got.lowest, got.highest),
                  std::tie(want.end, want.lowest, want.highest))
            << "stretch from " << from;
    }
}

INSTANTIATE_TEST_SUITE_P(Merges, SharedSettle, testing::ValuesIn(kSharedMerges),
                         [](const auto& info) { return std::string(info.param.name); });
