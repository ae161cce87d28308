// A run from texts and its record: the outcome, message and points per phase for each way a run
// ends, and replays of cancelled and budget-stopped records that stop at exactly their points.
#include "PerformRun.h"

#include "ContaminationRun.h"
#include "FixedFieldTexts.h"
#include "PointBudgetError.h"
#include "RecordingSeries.h"

#include <bit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using model::RunOutcome;
using namespace std::string_literals;
using Texts = std::array<std::string, 5>;

// Entry k is the text of field Edit(k+1), so a bad text in entry 3 is reported against Edit4.
// These texts give 89, 49 and 80 points in the three phases.
const Texts kStartup = {"300", "100", "90", "5", "10"};
// Only the last text differs from kStartup, and the first two phases still give 89 and 49 points.
// A run from these texts needs a budget, a hook or a recorded stop to return at all.
const Texts kEndless = {"300", "100", "90", "5", "-10"}; // its total phase never ends

// One recording series per phase. Points accumulate over calls of perform(), so runs whose points
// are compared each get a fresh Series.
struct Series {
    RecordingSeries soluble, suspended, total;

    model::RunRecord perform(const Texts& texts, const model::RunOptions& options = {},
                             std::uint64_t number = 1) {
        return model::performRun(number, texts, soluble, suspended, total, options);
    }
    // Phase order, matching the indices of RunRecord::points. The pointers refer into this object
    // and must not outlive it.
    std::array<const RecordingSeries*, 3> phases() const { return {&soluble, &suspended, &total}; }
};

// Same step numbers and loads to the last bit.
void expectSamePoints(const Series& actual, const Series& expected) {
    for (std::size_t p = 0; p < 3; ++p) {
        const auto& a = actual.phases()[p]->points;
        const auto& e = expected.phases()[p]->points;
        // Fatal, because the loop below indexes both vectors with the size of the first. It leaves
        // only this helper; the calling test goes on.
        ASSERT_EQ(a.size(), e.size()) << "phase " << p + 1;
        for (std::size_t k = 0; k < a.size(); ++k) {
            // Comparing bit patterns tells 0.0 from -0.0 and lets a NaN equal itself, which == on
            // doubles would not do.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a[k].x), std::bit_cast<std::uint64_t>(e[k].x));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a[k].y), std::bit_cast<std::uint64_t>(e[k].y));
            EXPECT_EQ(a[k].colour, e[k].colour);
        }
    }
}

std::array<std::uint64_t, 3> counts(const Series& s) {
    return {s.soluble.points.size(), s.suspended.points.size(), s.total.points.size()};
}

// One row of the outcome table: the inputs of a run, then what its record must say.
struct OutcomeCase {
    std::string name;
    Texts texts;
    // The budget applies to each phase's series separately, not to their sum.
    std::uint64_t maxPoints;
    RunOutcome outcome;
    std::string message;
    std::array<std::uint64_t, 3> points;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class PerformRunOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(PerformRunOutcome, RecordsHowTheRunEnded) {
    const OutcomeCase& c = GetParam();
    model::RunOptions options;
    options.maxPoints = c.maxPoints;
    Series s;
    // The number 7 differs from the default of perform(), so the check below shows that it is
    // passed through to the record.
    const model::RunRecord record = s.perform(c.texts, options, 7);
    EXPECT_EQ(record.number, 7u);
    EXPECT_EQ(record.texts, c.texts);
    EXPECT_EQ(record.outcome, c.outcome);
    EXPECT_EQ(record.message, c.message);
    EXPECT_EQ(record.points, c.points);
    EXPECT_EQ(counts(s), c.points);

    // The points are those of the run itself, up to where the budget stopped it.
    Series plain;
    // Several rows end in an exception here, from a bad text, a zero t or a full series. It is
    // swallowed because only the points kept up to then matter to the comparison.
    try {
        const model::FixedFieldTexts fields(c.texts);
        // A series with failAt n keeps n points and throws on the next, so this run without
        // performRun() stops where a budget of n does.
        for (RecordingSeries* series : {&plain.soluble, &plain.suspended, &plain.total})
            series->failAt = c.maxPoints;
        model::ContaminationRun(fields, plain.soluble, plain.suspended, plain.total).run();
    } catch (const std::exception&) {
    }
    expectSamePoints(s, plain);
}

constexpr std::uint64_t kNone = model::RunOptions::kNoBudget;

// A budget stops a phase only when it would need one more point: 89 equals the soluble count, so
// that run still ends normally. With D = 10 the soluble phase gives 9 points, stays under the
// budget of 20, and the suspended phase is the one stopped. The NUL literals are split because
// "\02" would be read as a single octal escape, and the s suffix keeps the characters after the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, PerformRunOutcome,
    testing::Values(OutcomeCase{"Ended", kStartup, kNone, RunOutcome::Ended, "", {89, 49, 80}},
                    OutcomeCase{
                        "BudgetNotReached", kStartup, 89, RunOutcome::Ended, "", {89, 49, 80}},
                    OutcomeCase{"BadText",
                                {"300", "100", "abc", "5", "10"},
                                kNone,
                                RunOutcome::Error,
                                "'abc' is not a valid integer value",
                                {0, 0, 0}},
                    OutcomeCase{"NulInText",
                                {"300",
                                 "1\0"
                                 "2"s,
                                 "90", "5", "10"},
                                kNone,
                                RunOutcome::Error,
                                "'1\0"
                                "2' is not a valid integer value"s,
                                {0, 0, 0}},
                    OutcomeCase{"TZero",
                                {"300", "100", "90", "5", "0"},
                                kNone,
                                RunOutcome::Error,
                                "Invalid floating point operation",
                                {89, 49, 0}},
                    OutcomeCase{"BudgetInTheFirstPhase",
                                kStartup,
                                10,
                                RunOutcome::Budget,
                                "the soluble phase reached the point budget of 10 points",
                                {10, 0, 0}},
                    OutcomeCase{"BudgetInTheSecondPhase",
                                {"300", "100", "10", "5", "10"},
                                20,
                                RunOutcome::Budget,
                                "the suspended phase reached the point budget of 20 points",
                                {9, 20, 0}},
                    OutcomeCase{"BudgetOfAnEndlessPhaseAcrossBlocks",
                                kEndless,
                                10000,
                                RunOutcome::Budget,
                                "the total phase reached the point budget of 10000 points",
                                {89, 49, 10000}}),
    [](const auto& info) { return info.param.name; });

TEST(PerformRun, AConversionErrorNamesItsField) {
    Series s;
    EXPECT_EQ(s.perform({"300", "100", "90", "x", "10"}).field, model::Field::Edit4);
    // A zero t converts well and fails later in the arithmetic, so there is no field to name.
    EXPECT_EQ(s.perform({"300", "100", "90", "5", "0"}).field, std::nullopt);
}

TEST(PerformRun, HookCancelsTheRunAndTheRecordSaysSo) {
    Series s;
    model::RunOptions options;
    int reports = 0;
    // Returns true for two reports and false at the third, which comes once the total phase has
    // points, as the last check confirms.
    options.hook = [&](const model::RunProgress&) { return ++reports < 3; };
    const model::RunRecord record = s.perform(kEndless, options);
    EXPECT_EQ(record.outcome, RunOutcome::Cancelled);
    EXPECT_EQ(record.message, "");
    EXPECT_EQ(record.points, counts(s));
    EXPECT_GT(record.points[2], 0u);
}

// A replay of a record that stopped early stops after exactly its points, with its outcome.
TEST(PerformRun, ReplayOfACancelledOrBudgetStoppedRunGivesTheSamePointsAndRecord) {
    model::RunOptions cancelling;
    int reports = 0;
    // The counter is captured by reference and never reset, so these options serve for one run
    // only.
    cancelling.hook = [&](const model::RunProgress&) { return ++reports < 4; };
    model::RunOptions budget;
    // Stops within the soluble phase, which would otherwise reach 89 points, whereas the hook
    // stops the run by its reports.
    budget.maxPoints = 30;
    for (const auto* options : {&cancelling, &budget}) {
        Series first;
        const model::RunRecord record = first.perform(kEndless, *options, 3);
        // Fatal, since a replay of the endless texts without a stop would not return.
        ASSERT_TRUE(model::recordedStop(record));

        Series replayed;
        model::RunOptions replay;
        // The replay has neither hook nor budget, so the recorded stop alone ends it.
        replay.stop = model::recordedStop(record);
        // Compares whole records, so the outcome and message must match as well as the points; the
        // number is passed as 3 again for that reason.
        EXPECT_EQ(replayed.perform(record.texts, replay, 3), record);
        expectSamePoints(replayed, first);
    }
}

TEST(PerformRun, ReplayStopsAtAPhaseBoundaryAndKeepsTheRecordedMessage) {
    // Cancelled just as the first phase ended: the second phase's first point is one too many.
    model::RunRecord recorded;
    recorded.number = 2;
    recorded.texts = kStartup;
    recorded.outcome = RunOutcome::Budget;
    recorded.message = "The chart holds at most 89 points per series";
    // Exactly the full soluble phase, so the stop falls between two phases and not inside one.
    recorded.points = {89, 0, 0};
    Series s;
    model::RunOptions replay;
    replay.stop = model::recordedStop(recorded);
    // The message must be the recorded one, although performRun() words its own budget stops
    // differently.
    EXPECT_EQ(s.perform(kStartup, replay, 2), recorded);

    // A budget below the recorded stop stops the replay first, with its own message.
    replay.maxPoints = 50;
    // The series still hold the points of the first replay, so only the outcome and message are
    // checked here.
    const model::RunRecord sooner = s.perform(kStartup, replay, 2);
    EXPECT_EQ(sooner.outcome, RunOutcome::Budget);
    EXPECT_EQ(sooner.message, "the soluble phase reached the point budget of 50 points");
}

// recordedStop() is empty for these outcomes: the same texts lead to the same end, and no stopping
// place has to be given.
TEST(PerformRun, RecordsOfRunsThatEndedOrFailedReplayFromTheirTextsAlone) {
    for (const RunOutcome outcome : {RunOutcome::Ended, RunOutcome::Error}) {
        model::RunRecord record;
        record.outcome = outcome;
        EXPECT_FALSE(model::recordedStop(record));
    }
}

// A series that keeps some of a block and then is full, as the window's series are.
class FullingSeries : public model::ResultSeries {
public:
    explicit FullingSeries(std::size_t room) : room_(room) {}
    // A single point either fits or not, so the exception reports 0 points kept from this call.
    std::size_t addPoint(double, double, std::string_view, TColor) override {
        if (room_ == 0)
            throw model::PointBudgetError("The chart is full", 0);
        --room_;
        return 0;
    }
    void addPoints(std::span<const model::RunPoint> points, TColor) override {
        if (points.size() > room_) {
            // Saved before room_ is cleared, because the exception must report how many points of
            // this block were taken. With room for 30, a block of 49 reports 30.
            const std::size_t kept = room_;
            room_ = 0;
            throw model::PointBudgetError("The chart is full", kept);
        }
        room_ -= points.size();
    }

private:
    // Points still accepted. Both methods compare before subtracting, so it cannot wrap below
    // zero.
    std::size_t room_;
};

TEST(PerformRun, ASeriesThatIsFullEndsTheRunAtTheBudgetCountingWhatItKept) {
    FullingSeries soluble(100), suspended(30);
    RecordingSeries total;
    const model::RunRecord record = model::performRun(1, kStartup, soluble, suspended, total);
    EXPECT_EQ(record.outcome, RunOutcome::Budget);
    EXPECT_EQ(record.message, "The chart is full");
    // The 89 soluble points fit in the room for 100, the suspended series fills at 30, and the
    // total phase does not start.
    EXPECT_EQ(record.points, (std::array<std::uint64_t, 3>{89, 30, 0}));
}

// A PointBudgetError from a series becomes a Budget record, but another exception type passes
// through performRun() to the caller and no record is returned.
TEST(PerformRun, OtherFailuresOfASeriesLeaveTheCall) {
    Series s;
    s.suspended.failAt = 5;
    EXPECT_THROW(s.perform(kStartup), RecordingSeries::Full);
}

} // namespace
