// A run's blocks written straight into room a series gives: every way a run ends, in both
// arithmetics, leaves such a series with the same points, colours and record as a series that
// takes its blocks through addPoints(), also when the room is too small for a block or only
// sometimes given, when the series fills up in a block, and a phase without a step asks for none.
#include "PointBuffer.h"

#include "PerformRun.h"
#include "PointBudgetError.h"
#include "RecordingSeries.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using model::RunOutcome;
using Texts = std::array<std::string, 5>;

// Gives room in scratch storage of its own (after a stretch it writes garbage into, so that a
// point not written shows), and keeps what addWritten() takes; full after `fullAt` points, as a
// window's series is at its budget.
class RoomSeries : public model::ResultSeries {
public:
    struct Point {
        double x;
        double y;
        TColor colour;
    };

    // Room for `roomFor` points at most, given on every `every`-th request only.
    RoomSeries(std::size_t roomFor, std::size_t every, std::size_t fullAt)
        : roomFor_(roomFor), every_(every), fullAt_(fullAt) {}

    std::size_t addPoint(double x, double y, std::string_view, TColor colour) override {
        if (points.size() >= fullAt_)
            throw model::PointBudgetError("full", 0);
        points.push_back({x, y, colour});
        return points.size() - 1;
    }
    void addPoints(std::span<const model::RunPoint> block, TColor colour) override {
        const std::size_t kept = fitting(block.size());
        for (const model::RunPoint& p : block.first(kept))
            points.push_back({p.x, p.y, colour});
        if (kept < block.size())
            throw model::PointBudgetError("full", kept);
    }
    model::PointRoom room(std::size_t count) override {
        ++asked;
        given_ = 0;
        if (asked % every_ != 0)
            return {};
        given_ = std::min(count, roomFor_);
        x_.assign(given_, kUnwritten);
        y_.assign(given_, kUnwritten);
        return {x_.data(), y_.data(), given_};
    }
    void addWritten(std::size_t count, TColor colour) override {
        ASSERT_LE(count, given_) << "more points than the room held";
        given_ = 0;
        ++written;
        const std::size_t kept = fitting(count);
        for (std::size_t k = 0; k < kept; ++k) {
            ASSERT_NE(std::bit_cast<std::uint64_t>(x_[k]), std::bit_cast<std::uint64_t>(kUnwritten))
                << "point " << k << " of the block was never written";
            points.push_back({x_[k], y_[k], colour});
        }
        if (kept < count)
            throw model::PointBudgetError("full", kept);
    }

    std::vector<Point> points;
    std::size_t asked = 0;
    std::size_t written = 0;

private:
    static constexpr double kUnwritten = -1234.5;

    // How many of n more points the series still holds.
    std::size_t fitting(std::size_t n) const {
        return std::min(n, fullAt_ - std::min(fullAt_, points.size()));
    }

    std::size_t roomFor_;
    std::size_t every_;
    std::size_t fullAt_;
    std::size_t given_ = 0;
    std::vector<double> x_;
    std::vector<double> y_;
};

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

struct RoomCase {
    const char* name;
    Texts texts;
    std::uint64_t maxPoints;
    // Cancels the run at this call of the progress hook, counted from 1.
    int cancelAt;
    // The room series: its room per block, given every how many requests, full after.
    std::size_t roomFor;
    std::size_t every;
    std::size_t fullAt;
};

void PrintTo(const RoomCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::size_t kBlock = model::PointBuffer::kCapacity;

const RoomCase kRoomCases[] = {
    {"StartUpEnds",
     {"300", "100", "90", "5", "10"},
     model::RunOptions::kNoBudget,
     0,
     kBlock,
     1,
     kNever},
    // 20,000 flat soluble steps (five blocks), then the total phase's error at its first step.
    {"LongPhaseThenError",
     {"300", "100", "20001", "5", "0"},
     model::RunOptions::kNoBudget,
     0,
     kBlock,
     1,
     kNever},
    {"ConversionError",
     {"300", "100", "abc", "5", "10"},
     model::RunOptions::kNoBudget,
     0,
     kBlock,
     1,
     kNever},
    {"BudgetInsideABlock", {"300", "100", "20001", "5", "0"}, 10'000, 0, kBlock, 1, kNever},
    {"BudgetAtABlockEnd", {"300", "100", "20001", "5", "0"}, 2 * kBlock, 0, kBlock, 1, kNever},
    {"CancelledAfterTwoBlocks",
     {"300", "100", "20001", "5", "0"},
     model::RunOptions::kNoBudget,
     2,
     kBlock,
     1,
     kNever},
    {"SeriesFullInsideABlock",
     {"300", "100", "20001", "5", "0"},
     model::RunOptions::kNoBudget,
     0,
     kBlock,
     1,
     9'000},
    {"RoomTooSmallForABlock",
     {"300", "100", "20001", "5", "0"},
     model::RunOptions::kNoBudget,
     0,
     kBlock - 1,
     1,
     kNever},
    {"RoomEveryOtherBlock", {"300", "100", "20001", "5", "0"}, 10'000, 0, kBlock, 2, kNever},
    // The total phase of a negative t never ends: the budget stops it.
    {"EndlessPhaseBudget", {"300", "100", "90", "5", "-10"}, 50'000, 0, kBlock, 1, kNever},
};

class PointRoom : public testing::TestWithParam<std::tuple<RoomCase, model::Arithmetic>> {};

TEST_P(PointRoom, GivesTheSeriesWhatBlocksThroughAddPointsGive) {
    const RoomCase& c = std::get<0>(GetParam());
    const model::Arithmetic arithmetic = std::get<1>(GetParam());
    if (!model::isAvailable(arithmetic))
        GTEST_SKIP() << "no x87 on this machine";
    const auto options = [&c, arithmetic] {
        model::RunOptions o;
        o.arithmetic = arithmetic;
        o.maxPoints = c.maxPoints;
        if (c.cancelAt > 0)
            o.hook = [calls = 0, at = c.cancelAt](const model::RunProgress&) mutable {
                return ++calls < at;
            };
        return o;
    };

    RoomSeries soluble(c.roomFor, c.every, c.fullAt), suspended(c.roomFor, c.every, c.fullAt),
        total(c.roomFor, c.every, c.fullAt);
    const model::RunRecord record =
        model::performRun(3, c.texts, soluble, suspended, total, options());
    // The same run into series that take every block through addPoints(), one point at a time,
    // and are never full.
    RecordingSeries plainSoluble, plainSuspended, plainTotal;
    const model::RunRecord plain =
        model::performRun(3, c.texts, plainSoluble, plainSuspended, plainTotal, options());

    if (c.fullAt != kNever) {
        // The run ends at the budget where the room series is full, with the points that fit.
        EXPECT_EQ(record.outcome, RunOutcome::Budget);
        EXPECT_EQ(record.message, "full");
        EXPECT_EQ(record.points, (std::array<std::uint64_t, 3>{c.fullAt, 0, 0}));
    } else {
        EXPECT_EQ(record.outcome, plain.outcome);
        EXPECT_EQ(record.message, plain.message);
        EXPECT_EQ(record.field, plain.field);
        EXPECT_EQ(record.points, plain.points);
    }

    const std::array<const RoomSeries*, 3> rooms = {&soluble, &suspended, &total};
    const std::array<const RecordingSeries*, 3> plains = {&plainSoluble, &plainSuspended,
                                                          &plainTotal};
    for (std::size_t p = 0; p < 3; ++p) {
        const auto& got = rooms[p]->points;
        const auto& want = plains[p]->points;
        ASSERT_EQ(got.size(), record.points[p]) << "phase " << p + 1;
        ASSERT_LE(got.size(), want.size()) << "phase " << p + 1;
        for (std::size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got[k].x),
                      std::bit_cast<std::uint64_t>(want[k].x))
                << "phase " << p + 1 << " point " << k;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got[k].y),
                      std::bit_cast<std::uint64_t>(want[k].y))
                << "phase " << p + 1 << " point " << k;
            ASSERT_EQ(got[k].colour, want[k].colour) << "phase " << p + 1 << " point " << k;
        }
    }
    // Room too small for a whole block is never written into; room always given always is.
    const std::size_t written = soluble.written + suspended.written + total.written;
    if (c.roomFor < kBlock) {
        EXPECT_EQ(written, 0u);
    } else if (c.every == 1 && record.points[0] > 0) {
        EXPECT_GT(written, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PointRoom,
                         testing::Combine(testing::ValuesIn(kRoomCases),
                                          testing::Values(model::Arithmetic::X87Extended,
                                                          model::Arithmetic::SoftExtended)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == model::Arithmetic::X87Extended
                                         ? "X87"
                                         : "Soft");
                         });

// A phase that takes no step (D = 1 skips the soluble one) asks its series for no room, and the
// run's other phases for one a block.
TEST(PointRoom, IsAskedForOnlyByBlocksThatHavePoints) {
    RoomSeries soluble(kBlock, 1, kNever), suspended(kBlock, 1, kNever), total(kBlock, 1, kNever);
    const model::RunRecord record =
        model::performRun(1, {"300", "100", "1", "5", "10"}, soluble, suspended, total);
    EXPECT_EQ(record.points[0], 0u);
    EXPECT_EQ(soluble.asked, 0u);
    EXPECT_EQ(suspended.asked, 1u);
    EXPECT_EQ(suspended.written, 1u);
    EXPECT_EQ(suspended.points.size(), record.points[1]);
}

} // namespace
