// The split of a series' list into its runs' points: for every table of runs, stretch of threads
// and width of the run column, each part holds exactly the points a plain walk that appends every
// point to its run's part finds, in the same order (with their colours when asked for), and runs
// left out are in none.
#include "RunSplit.h"

#include "FrameThreads.h"
#include "RunColumn.h"
#include "SeriesPoints.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <span>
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

// The list of a case: x, y and a colour of each point's own, and the run column.
struct List {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<TColor> colour;
    chart::RunColumn runs;

    explicit List(const Case& c) : x(c.points), y(c.points), colour(c.points) {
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
    }
    chart::SeriesPoints points() const { return {x, y, colour}; }
};

class RunSplit : public testing::TestWithParam<Case> {};

TEST_P(RunSplit, GivesEachPartItsPointsInListOrder) {
    const Case c = GetParam();
    const List list(c);
    const std::vector<double>& x = list.x;
    const std::vector<double>& y = list.y;
    const std::vector<TColor>& colour = list.colour;
    const chart::RunColumn& runs = list.runs;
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
    // Asked not to, the split leaves the colours out and gives the rest as before.
    for (const bool colours : {true, false}) {
        SCOPED_TRACE(colours ? "with colours" : "without colours");
        const chart::run_split::Parts split =
            chart::run_split::split(list.points(), runs, partOf, parts, threads, colours);
        ASSERT_EQ(split.parts.size(), parts);
        for (std::size_t p = 0; p < parts; ++p) {
            SCOPED_TRACE(p);
            const std::span<const double> keys = split.keysOf(p);
            EXPECT_EQ(std::vector<double>(keys.begin(), keys.end()), expected[p].x);
            EXPECT_EQ(split.parts[p].y, expected[p].y);
            EXPECT_EQ(split.parts[p].colour, colours ? expected[p].colour : std::vector<TColor>{});
        }
        EXPECT_EQ(split.parts[parts - 1].size(), 0U);
    }
}

// The points of the runs shown, every fifth place of the table hidden: those a walk keeps, in
// its order, where they are copied to.
TEST_P(RunSplit, KeepsThePointsOfTheRunsKeptInListOrder) {
    const Case c = GetParam();
    const List list(c);
    std::vector<std::uint8_t> kept(c.runs);
    for (std::size_t k = 0; k < c.runs; ++k)
        kept[k] = k % 5 == 3 ? 0 : 1;
    std::vector<double> x;
    std::vector<double> y;
    for (std::size_t i = 0; i < c.points; ++i)
        if (kept[list.runs[i]]) {
            x.push_back(list.x[i]);
            y.push_back(list.y[i]);
        }

    chart::FrameThreads threads(c.threads);
    const chart::run_split::Kept count =
        chart::run_split::countKept(list.points(), list.runs, kept, threads);
    ASSERT_EQ(count.count, x.size());
    // Each point has a colour of its own.
    EXPECT_EQ(count.oneColour, x.size() <= 1);
    std::vector<double> gotX(count.count + 1, -1);
    std::vector<double> gotY(count.count + 1, -1);
    chart::run_split::copyKept(list.points(), list.runs, kept, count, gotX.data(), gotY.data(),
                               threads);
    EXPECT_EQ(gotX.back(), -1);
    EXPECT_EQ(gotY.back(), -1);
    gotX.pop_back();
    gotY.pop_back();
    EXPECT_EQ(gotX, x);
    EXPECT_EQ(gotY, y);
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

// Whether the points kept are of one colour, over stretches on several threads: a colour that
// differs among them, within a stretch or from one stretch to the next, makes them several; one
// on a point left out does not.
struct ColourCase {
    const char* name;
    // The colour of point i; runs take turns, and run 1 of 0..2 is left out.
    TColor (*colour)(std::size_t i);
    bool oneColour;
};

std::ostream& operator<<(std::ostream& out, const ColourCase& c) {
    return out << c.name;
}

constexpr std::size_t kColourPoints = 300'000;

class KeptColour : public testing::TestWithParam<ColourCase> {};

TEST_P(KeptColour, TellsOneColourFromSeveral) {
    const ColourCase& c = GetParam();
    std::vector<double> x(kColourPoints);
    std::vector<double> y(kColourPoints, 1.0);
    std::vector<TColor> colour(kColourPoints);
    chart::RunColumn runs;
    runs.reserve(kColourPoints);
    for (std::size_t i = 0; i < kColourPoints; ++i) {
        x[i] = static_cast<double>(i);
        colour[i] = c.colour(i);
        runs.set(i, static_cast<std::uint32_t>(i % 3));
    }
    const std::vector<std::uint8_t> kept{1, 0, 1};
    chart::FrameThreads threads(7);
    const chart::run_split::Kept count =
        chart::run_split::countKept({x, y, colour}, runs, kept, threads);
    EXPECT_EQ(count.count, kColourPoints - kColourPoints / 3);
    EXPECT_EQ(count.oneColour, c.oneColour);
    if (c.oneColour) {
        EXPECT_EQ(count.colour, clGreen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, KeptColour,
    testing::Values(
        ColourCase{"One", [](std::size_t) { return TColor{clGreen}; }, true},
        ColourCase{"AnotherOnlyWhereLeftOut",
                   [](std::size_t i) { return i % 3 == 1 ? TColor{clRed} : TColor{clGreen}; },
                   true},
        ColourCase{
            "AnotherAtTheLastPoint",
            [](std::size_t i) { return i + 1 == kColourPoints ? TColor{clRed} : TColor{clGreen}; },
            false},
        ColourCase{
            "AnotherFromHalfWay",
            [](std::size_t i) { return i >= kColourPoints / 2 ? TColor{clRed} : TColor{clGreen}; },
            false},
        ColourCase{"AnotherAtTheFirstPoint",
                   [](std::size_t i) { return i == 0 ? TColor{clRed} : TColor{clGreen}; }, false}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// Runs that share their steps, as the window's runs do: run r has steps 0, 1, ... up to a length
// of its own, and the list takes each step's points run after run. Parts whose keys begin the
// longest part's, bit for bit, share those instead of holding a copy; every other part keeps its
// own. Run 9 is left out, and the short runs 10 and 11 make one part, whose keys are its own.
struct KeysCase {
    const char* name;
    std::size_t (*length)(std::size_t run);
    // The key of run r's j-th point of `length`.
    double (*key)(std::size_t run, std::size_t j, std::size_t length);
    std::size_t threads;
};

std::ostream& operator<<(std::ostream& out, const KeysCase& c) {
    return out << c.name;
}

constexpr std::size_t kKeyRuns = 12;
constexpr std::uint32_t kKeyParts = 11;

std::size_t longestInTheMiddle(std::size_t run) {
    return run >= 10 ? 1000 : 30000 - (run > 5 ? run - 5 : 5 - run) * 1000;
}

double ownStep(std::size_t, std::size_t j, std::size_t) {
    return static_cast<double>(j);
}

std::uint32_t keyPartOf(std::size_t run) {
    return run == 9 ? kLeftOut : run >= 10 ? 9 : static_cast<std::uint32_t>(run);
}

std::vector<std::uint64_t> bits(std::span<const double> keys) {
    std::vector<std::uint64_t> out;
    for (const double key : keys)
        out.push_back(std::bit_cast<std::uint64_t>(key));
    return out;
}

class SharedKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(SharedKeys, AreKeptOnceForThePartsThatBeginTheLongest) {
    const KeysCase& c = GetParam();
    std::vector<double> x;
    std::vector<double> y;
    std::vector<TColor> colour;
    std::vector<std::uint32_t> run;
    std::size_t longestRun = 0;
    for (std::size_t r = 0; r < kKeyRuns; ++r)
        longestRun = std::max(longestRun, c.length(r));
    for (std::size_t j = 0; j < longestRun; ++j)
        for (std::size_t r = 0; r < kKeyRuns; ++r)
            if (j < c.length(r)) {
                x.push_back(c.key(r, j, c.length(r)));
                y.push_back(static_cast<double>(r) * 1e6 + static_cast<double>(j));
                colour.push_back(static_cast<TColor>(r));
                run.push_back(static_cast<std::uint32_t>(r));
            }
    chart::RunColumn runs;
    runs.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        runs.set(i, run[i]);
    std::vector<std::uint32_t> partOf(kKeyRuns);
    for (std::size_t r = 0; r < kKeyRuns; ++r)
        partOf[r] = keyPartOf(r);

    // A walk that appends every point to its part; the longest part is the first of the most.
    std::vector<std::vector<double>> keys(kKeyParts);
    std::vector<std::vector<double>> loads(kKeyParts);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (const std::uint32_t p = partOf[run[i]]; p != kLeftOut) {
            keys[p].push_back(x[i]);
            loads[p].push_back(y[i]);
        }
    std::size_t longest = 0;
    for (std::size_t p = 0; p < kKeyParts; ++p)
        if (keys[p].size() > keys[longest].size())
            longest = p;

    chart::FrameThreads threads(c.threads);
    const chart::run_split::Parts split =
        chart::run_split::split({x, y, colour}, runs, partOf, kKeyParts, threads);
    ASSERT_EQ(split.parts.size(), kKeyParts);
    EXPECT_EQ(split.longest, longest);
    const std::vector<std::uint64_t> longestKeys = bits(keys[longest]);
    for (std::size_t p = 0; p < kKeyParts; ++p) {
        SCOPED_TRACE(p);
        const std::vector<std::uint64_t> own = bits(keys[p]);
        const bool shares =
            p != longest &&
            std::equal(own.begin(), own.end(), longestKeys.begin(),
                       longestKeys.begin() +
                           static_cast<std::ptrdiff_t>(std::min(own.size(), longestKeys.size())));
        EXPECT_EQ(split.parts[p].sharesLongest, shares);
        EXPECT_EQ(bits(split.keysOf(p)), own);
        EXPECT_EQ(split.parts[p].keys.size(), shares ? 0 : own.size());
        EXPECT_EQ(split.parts[p].y, loads[p]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SharedKeys,
    testing::Values(KeysCase{"AllShareTheirSteps", longestInTheMiddle, ownStep, 5},
                    KeysCase{"OneRunsStepsShifted", longestInTheMiddle,
                             [](std::size_t r, std::size_t j, std::size_t) {
                                 return static_cast<double>(j) + (r == 3 ? 0.5 : 0.0);
                             },
                             5},
                    KeysCase{"OneRunsLastStepItsOwn", longestInTheMiddle,
                             [](std::size_t r, std::size_t j, std::size_t length) {
                                 return static_cast<double>(j) +
                                        (r == 7 && j + 1 == length ? 0.25 : 0.0);
                             },
                             5},
                    KeysCase{"AZeroOfTheOtherSign", longestInTheMiddle,
                             [](std::size_t r, std::size_t j, std::size_t) {
                                 return r == 2 && j == 0 ? -0.0 : static_cast<double>(j);
                             },
                             5},
                    KeysCase{"TwoLongestRuns",
                             [](std::size_t r) {
                                 return r == 2 || r == 6 ? std::size_t{30000}
                                        : r >= 10        ? 1000
                                                         : 20000 + r;
                             },
                             ownStep, 5},
                    KeysCase{"NoneShare", longestInTheMiddle,
                             [](std::size_t r, std::size_t j, std::size_t) {
                                 return static_cast<double>(j) + static_cast<double>(r) * 1e-3;
                             },
                             5},
                    KeysCase{"CallerAlone", longestInTheMiddle, ownStep, 0}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

} // namespace
