// Blocks a run writes straight into a series' room: in order after the points, landing among
// them, after a waiting run or before it, holding a NaN x, out of order, with loads that are not
// finite, each leaves the series exactly as add() of the same block leaves a twin: the points,
// their runs, the ranges, the summary and the revisions. Room is not given for a block that might
// not fit, and points written into room that a change took away are refused.
#include "SeriesCases.h"
#include "SeriesData.h"
#include "Spread.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using chart::SeriesData;
using model::RunPoint;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t kBlock = 4096;

// Writes the block into room for more points than it has, as a run's last block is, and has the
// series take it.
void write(SeriesData& data, const std::vector<RunPoint>& block, TColor colour) {
    const model::PointRoom at = data.room(std::min(kBlock, block.size() + 5));
    ASSERT_GE(at.capacity, block.size());
    for (std::size_t k = 0; k < block.size(); ++k) {
        at.x[k] = block[k].x;
        at.y[k] = block[k].y;
    }
    data.addWritten(block.size(), colour);
}

// Everything a reader can see of a series, the summary's blocks included.
void expectSame(const SeriesData& got, const SeriesData& want, const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    EXPECT_EQ(got.settled(), want.settled()) << where;
    EXPECT_EQ(got.revision(), want.revision()) << where;
    EXPECT_EQ(got.rewriteRevision(), want.rewriteRevision()) << where;
    EXPECT_EQ(got.memoryBytes(), want.memoryBytes()) << where;
    EXPECT_EQ(got.xRange(), want.xRange()) << where;
    EXPECT_EQ(got.yRange(), want.yRange()) << where;
    EXPECT_EQ(got.positiveYRange(), want.positiveYRange()) << where;
    if (const auto range = got.yRange()) {
        EXPECT_EQ(std::signbit(range->lower), std::signbit(want.yRange()->lower)) << where;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool same =
            (got.x(i) == want.x(i) || (std::isnan(got.x(i)) && std::isnan(want.x(i)))) &&
            (got.y(i) == want.y(i) || (std::isnan(got.y(i)) && std::isnan(want.y(i)))) &&
            got.colour(i) == want.colour(i) && got.run(i) == want.run(i);
        ASSERT_TRUE(same) << where << ": point " << i;
    }
    const chart::SeriesPoints a = got.list();
    const chart::SeriesPoints b = want.list();
    ASSERT_EQ(a.size(), b.size()) << where;
    ASSERT_EQ(a.summary->size(), b.summary->size()) << where;
    ASSERT_EQ(a.summary->levels(), b.summary->levels()) << where;
    for (std::size_t level = 0; level < a.summary->levels(); ++level)
        for (std::size_t p = 0; p < a.size(); p += chart::SeriesSummary::span(level))
            ASSERT_EQ(a.summary->yBounds(level, p), b.summary->yBounds(level, p))
                << where << ": level " << level << " block at " << p;
}

// A step of a case: a block of run `run` added (through add(), or written into room), with the
// loads given or, when none are, numbered from 0 by the block's place in the case.
struct Step {
    std::uint64_t run;
    std::vector<double> x;
    bool written = true;
    std::vector<double> y = {};
    bool refused = false;
};

struct RoomCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const RoomCase& c, std::ostream* out) {
    *out << c.name;
}

const RoomCase kRoomCases[] = {
    {"IntoEmpty", {{1, {1, 2, 3}}}},
    {"AfterTheEnd", {{1, {1, 2, 3}, false}, {1, {3, 4, 5}}, {1, {6, 7}}}},
    {"SecondRunLandsAmongThePoints",
     {{1, {1, 2, 3, 4, 5, 6}, false}, {2, {1, 2, 3}}, {2, {4, 5}}, {2, {7, 8}}}},
    {"ThirdRunBeforeTheWaitingOnesEnd",
     {{1, {1, 2, 3, 4, 5, 6}, false}, {2, {1, 2, 3}}, {3, {2, 2.5}}, {3, {2.5, 9}}}},
    {"AfterARunThatWaits", {{1, {1, 2, 3}, false}, {2, {0.5, 1.5}, false}, {2, {2.5, 3.5}}}},
    {"EqualXGoesAfterEqual", {{1, {1, 2, 2}, false}, {2, {2, 2, 3}}}},
    {"NaNXRefused", {{1, {1, 2}, false}, {1, {3, kNaN, 4}, true, {}, true}, {1, {3}}}},
    {"NaNFirstXRefused", {{1, {kNaN, 1}, true, {}, true}, {1, {1}}}},
    {"NaNXIntoAWaitingRun",
     {{1, {1, 2, 3}, false}, {2, {1, 2}}, {2, {3, kNaN}, true, {}, true}, {2, {4}}}},
    {"OutOfOrderBlock", {{1, {1, 2, 3}, false}, {1, {5, 4, 6}}, {1, {7}}}},
    {"OutOfOrderIntoAWaitingRun", {{1, {1, 2, 3, 4, 5}, false}, {2, {2, 3}}, {2, {4, 3.5}}}},
    {"DescendingIntoEmpty", {{1, {3, 2, 1}}}},
    {"LoadsNotFinite",
     {{1, {1, 2, 3, 4, 5, 6}, true, {kInf, -kInf, kNaN, -0.0, 0.0, 5}},
      {2, {0, 7}, true, {kNaN, -kInf}}}},
    {"NegativeZeroFirst", {{1, {1, 2, 3}, true, {-0.0, 0.0, -0.0}}}},
    {"InfiniteX", {{1, {-kInf, 0, kInf}}, {2, {-kInf, kInf}}}},
};

class SeriesRoom : public testing::TestWithParam<RoomCase> {};

TEST_P(SeriesRoom, TakesAWrittenBlockAsAddTakesIt) {
    const RoomCase& c = GetParam();
    SeriesData written(1000);
    SeriesData added(1000);
    double id = 0;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        std::vector<RunPoint> block;
        for (std::size_t k = 0; k < step.x.size(); ++k)
            block.push_back({step.x[k], step.y.empty() ? id++ : step.y[k]});
        const TColor colour = static_cast<TColor>(0x100 * (s + 1));
        written.startRun(step.run);
        added.startRun(step.run);
        const std::string where = std::string("step ") + std::to_string(s + 1);
        if (step.refused) {
            EXPECT_THROW(added.add(block, colour), std::invalid_argument) << where;
            EXPECT_THROW(write(written, block, colour), std::invalid_argument) << where;
        } else {
            added.add(block, colour);
            if (step.written)
                write(written, block, colour);
            else
                written.add(block, colour);
        }
        expectSame(written, added, where);
    }
    written.settle();
    added.settle();
    expectSame(written, added, "settled");
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesRoom, testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run's blocks of noisy loads over many summary blocks, a second run among them and a part
// block at the end, as the window takes a long run.
TEST(SeriesRoom, LongRunsInBlocksGiveTheSameSeriesAndSummary) {
    std::mt19937 random(99);
    std::normal_distribution<double> noise(0, 1);
    SeriesData written(200'000);
    SeriesData added(200'000);
    for (std::uint64_t run = 1; run <= 2; ++run) {
        written.startRun(run);
        added.startRun(run);
        const std::size_t n = run == 1 ? 60'000 : 30'001;
        for (std::size_t i = 0; i < n; i += kBlock) {
            std::vector<RunPoint> block;
            for (std::size_t k = i; k < std::min(n, i + kBlock); ++k)
                block.push_back({static_cast<double>(k + 1) * static_cast<double>(run),
                                 300 * std::exp(-static_cast<double>(k) / 2e4) + noise(random)});
            write(written, block, run == 1 ? clRed : clBlue);
            added.add(block, run == 1 ? clRed : clBlue);
        }
        expectSame(written, added, "run " + std::to_string(run));
    }
    written.settle();
    added.settle();
    expectSame(written, added, "settled");
}

// A long block whose pass and summary are shared out: the pieces run at once and in any order,
// and the series is exactly that of add() of the same block in one pass.
struct SharedCase {
    const char* name;
    // Points there before, in order; then those of the long block, as x of its point k when the
    // pass over the block is cut into `pieces`.
    std::size_t before;
    std::size_t points;
    double (*x)(std::size_t k, std::size_t pieces);
    // A load that is not finite, or a zero of either sign, put in at every stride-th point.
    std::size_t stride = 0;
    // The block goes after a second run's points, which wait to be merged, so it waits too.
    bool afterAWaitingRun = false;
    bool refused = false;
};

void PrintTo(const SharedCase& c, std::ostream* out) {
    *out << c.name;
}

// Long enough for several pieces of the pass and of the summary's first levels.
constexpr std::size_t kLong = 1'300'001;

// Whether a cut of kLong points into `pieces` even pieces begins one at point k > 0.
bool beginsAPiece(std::size_t k, std::size_t pieces) {
    const std::size_t j = k * pieces / kLong;
    return k > 0 && (j * kLong / pieces == k || (j + 1) * kLong / pieces == k);
}

const SharedCase kSharedCases[] = {
    {"InOrderIntoEmpty", 0, kLong,
     [](std::size_t k, std::size_t) { return static_cast<double>(k); }},
    {"AfterPointsInTheSameSummaryBlock", 1003, kLong,
     [](std::size_t k, std::size_t) { return 1003.0 + static_cast<double>(k); }},
    {"EqualXAcrossEveryPiece", 0, kLong,
     [](std::size_t k, std::size_t) { return static_cast<double>(k / 7); }},
    {"DescentsOnlyWherePiecesBegin", 0, kLong,
     [](std::size_t k, std::size_t pieces) {
         return static_cast<double>(k) - (beginsAPiece(k, pieces) ? 1.5 : 0.0);
     }},
    {"DescentInTheLastPiece", 0, kLong,
     [](std::size_t k, std::size_t) {
         return static_cast<double>(k) - (k + 3 >= kLong ? 10.0 : 0.0);
     }},
    {"NaNXInTheLastPiece", 0, kLong,
     [](std::size_t k, std::size_t) { return k + 1 == kLong ? kNaN : static_cast<double>(k); }, 0,
     false, true},
    {"LoadsNotFiniteAndZeros", 10, kLong,
     [](std::size_t k, std::size_t) { return 10.0 + static_cast<double>(k); }, 99'991},
    {"AfterAWaitingRun", 0, kLong,
     [](std::size_t k, std::size_t) { return 0.25 + static_cast<double>(k); }, 0, true},
};

class SharedOut : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedOut, TakesTheBlockAsOnePassTakesIt) {
    const SharedCase& c = GetParam();
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    // Loads above zero, and where a stride is given, a zero below zero first among the odd
    // ones, so that the lowest load is a zero of the sign of the first.
    const auto fill = [&](std::size_t n, const std::function<double(std::size_t)>& x,
                          std::size_t stride) {
        const double odd[] = {0.0, kInf, kNaN, -kInf};
        std::vector<RunPoint> block(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double load =
                50 * std::exp(-static_cast<double>(k) / 4e5) + 0.5 + std::abs(noise(random));
            const std::size_t odds = stride == 0 ? 0 : (k + 1) / stride;
            block[k] = {x(k), odds == 0 || k % stride != stride - 1 ? load
                              : odds == 1                           ? -0.0
                                                                    : odd[odds % std::size(odd)]};
        }
        return block;
    };
    std::size_t pieces = 0;
    const chart::Spread spread = series_cases::reversedSpread(pieces);
    // How a block as long is cut, learnt from one in order.
    const auto inOrder = [](std::size_t k) { return static_cast<double>(k); };
    {
        SeriesData cut(c.points);
        const model::PointRoom room = cut.room(c.points);
        ASSERT_EQ(room.capacity, c.points);
        for (std::size_t k = 0; k < c.points; ++k)
            room.x[k] = room.y[k] = static_cast<double>(k);
        cut.addWritten(c.points, clBlue, spread);
    }
    ASSERT_GT(pieces, 1u);
    const std::vector<RunPoint> first = fill(c.before, inOrder, 0);
    const std::vector<RunPoint> block = fill(
        c.points, [&](std::size_t k) { return c.x(k, pieces); }, c.stride);
    const std::vector<RunPoint> list = fill(c.afterAWaitingRun ? c.points : 0, inOrder, 0);
    SeriesData shared(3'000'000);
    SeriesData added(3'000'000);
    for (SeriesData* data : {&shared, &added}) {
        data->startRun(1);
        if (!first.empty())
            data->add(first, clRed);
        if (c.afterAWaitingRun) {
            data->add(list, clRed);
            data->startRun(2);
            data->add(std::vector<RunPoint>{{-1, 4}, {0.125, 5}}, clGreen);
        }
        data->startRun(3);
    }
    const model::PointRoom room = shared.room(block.size(), false);
    ASSERT_GE(room.capacity, block.size());
    for (std::size_t k = 0; k < block.size(); ++k) {
        room.x[k] = block[k].x;
        room.y[k] = block[k].y;
    }
    if (c.refused) {
        EXPECT_THROW(added.add(block, clBlue), std::invalid_argument);
        EXPECT_THROW(shared.addWritten(block.size(), clBlue, spread), std::invalid_argument);
    } else {
        added.add(block, clBlue);
        shared.addWritten(block.size(), clBlue, spread);
    }
    expectSame(shared, added, "taken");
    shared.settle();
    added.settle();
    expectSame(shared, added, "settled");
    // Where stretches end tells the summaries' colour marks apart too.
    const chart::SeriesPoints a = shared.list();
    const chart::SeriesPoints b = added.list();
    for (std::size_t from = 0; from < a.size(); from += 65'537) {
        const auto sa = a.summary->stretch(a.y, a.colour, from, a.size(), {true, true});
        const auto sb = b.summary->stretch(b.y, b.colour, from, b.size(), {true, true});
        ASSERT_EQ(std::tie(sa.end, sa.lowest, sa.highest), std::tie(sb.end, sb.lowest, sb.highest))
            << "stretch from " << from;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedOut, testing::ValuesIn(kSharedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Room is for whole blocks that are sure to fit: near the budget the run hands its blocks over,
// and the series keeps what fits of them.
TEST(SeriesRoom, IsGivenOnlyForABlockThatFitsTheBudget) {
    SeriesData data(10);
    data.add(std::vector<RunPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}},
             clRed);
    EXPECT_EQ(data.room(3).capacity, 0u);
    EXPECT_EQ(data.room(0).capacity, 0u);
    const model::PointRoom room = data.room(2);
    ASSERT_EQ(room.capacity, 2u);
    room.x[0] = 9;
    room.y[0] = 9;
    data.addWritten(1, clRed);
    EXPECT_EQ(data.size(), 9u);
    EXPECT_EQ(data.x(8), 9);
    EXPECT_EQ(data.room(2).capacity, 0u);
    EXPECT_EQ(data.room(1).capacity, 1u);
    SeriesData none(0);
    EXPECT_EQ(none.room(1).capacity, 0u);
}

// Whatever changed the series between the room and its points takes the room away: the points
// are refused, and the series is as the change left it.
struct StaleCase {
    const char* name;
    void (*change)(SeriesData&);
};

void PrintTo(const StaleCase& c, std::ostream* out) {
    *out << c.name;
}

const StaleCase kStaleCases[] = {
    {"APoint", [](SeriesData& d) { d.add(20, 1, {}, clRed); }},
    {"ABlock",
     [](SeriesData& d) {
         d.add(std::vector<RunPoint>{{21, 1}, {22, 2}}, clRed);
     }},
    {"ALabelledPoint", [](SeriesData& d) { d.add(0.5, 1, "mark", clRed); }},
    {"TheWaitingRunSettled", [](SeriesData& d) { d.settle(); }},
    {"AClear", [](SeriesData& d) { d.clear(); }},
    {"AnotherRoom", [](SeriesData& d) { (void)d.room(0); }},
};

class StaleRoom : public testing::TestWithParam<StaleCase> {};

TEST_P(StaleRoom, RefusesThePointsWrittenIntoIt) {
    SeriesData data(100);
    data.add(std::vector<RunPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, clRed);
    data.startRun(2);
    data.add(std::vector<RunPoint>{{1.5, 1}, {2.5, 2}}, clBlue); // waits for a merge
    const model::PointRoom room = data.room(10);
    ASSERT_EQ(room.capacity, 10u);
    GetParam().change(data);
    const std::size_t size = data.size();
    const auto revision = data.revision();
    EXPECT_THROW(data.addWritten(1, clBlue), std::logic_error);
    EXPECT_EQ(data.size(), size);
    EXPECT_EQ(data.revision(), revision);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleRoom, testing::ValuesIn(kStaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StaleRoom, NoRoomOrMorePointsThanItHeldAreRefused) {
    SeriesData data(100);
    EXPECT_THROW(data.addWritten(1, clRed), std::logic_error);
    const model::PointRoom room = data.room(2);
    ASSERT_EQ(room.capacity, 2u);
    EXPECT_THROW(data.addWritten(3, clRed), std::logic_error);
    EXPECT_EQ(data.size(), 0u);
    // Taking points uses the room up.
    (void)data.room(2);
    data.addWritten(0, clRed);
    EXPECT_THROW(data.addWritten(0, clRed), std::logic_error);
}

} // namespace
