#include "ContaminationRun.h"

#include "ArithmeticError.h"
#include "ConversionError.h"
#include "RecordedRun.h"
#include "RunCancelled.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using model::Field;
using Points = std::vector<RecordingSeries::Point>;

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Same step numbers and loads to the last bit, not merely close.
void expectSamePoints(const Points& actual, const Points& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_EQ(bits(actual[k].x), bits(expected[k].x)) << "point " << k;
        EXPECT_EQ(bits(actual[k].y), bits(expected[k].y)) << "point " << k;
    }
}

Points prefix(const Points& points, std::size_t count) {
    return Points(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
}

class ContaminationRunTest : public ::testing::Test, public RecordedRun {
protected:
    // The points of a plain run of the start-up texts, to compare a changed run with.
    static const RecordedRun& startup() {
        static const RecordedRun reference = [] {
            RecordedRun r;
            r.run();
            return r;
        }();
        return reference;
    }
};

const std::vector<Field> kFullReadOrder{Field::Edit2, Field::Edit3, Field::Edit4, Field::Edit5,
                                        Field::Edit1, Field::Edit2, Field::Edit3, Field::Edit4};

TEST_F(ContaminationRunTest, StartupTextsGiveTheKnownCurves) {
    run();
    EXPECT_EQ(fields.reads, kFullReadOrder);

    // The soluble and last loads are those of an exact rational evaluation of the recurrence,
    // rounded as the program rounds (tests/cli/reference_run.py); the first suspended and total
    // loads are the decimal values 99.5198 and 299.541 to the nearest double.
    struct Expected {
        const RecordingSeries& series;
        std::size_t count;
        TColor colour;
        double first, last;
    };
    for (const Expected& e : {
             Expected{soluble, 89, clRed, 0x1.8ffff16fbad2bp+7, 0x1.2619a19014384p+7},
             Expected{suspended, 49, clGreen, 99.5198, 0x1.6657747b263f8p+6},
             Expected{total, 80, clBlue, 299.541, -0x1.9ff42af6acacdp+2},
         }) {
        SCOPED_TRACE(e.count);
        ASSERT_EQ(e.series.points.size(), e.count);
        for (std::size_t k = 0; k < e.count; ++k) {
            const auto& p = e.series.points[k];
            EXPECT_EQ(p.x, static_cast<double>(k + 1));
            EXPECT_EQ(p.colour, e.colour);
            EXPECT_EQ(p.label, "");
        }
        EXPECT_EQ(bits(e.series.points.front().y), bits(e.first));
        EXPECT_EQ(bits(e.series.points.back().y), bits(e.last));
    }
    EXPECT_NEAR(soluble.points.back().y, 147.050061, 1e-6);
    EXPECT_NEAR(suspended.points.back().y, 89.5854, 1e-4);
    EXPECT_NEAR(total.points.back().y, -6.4993, 1e-4);
}

TEST_F(ContaminationRunTest, SecondRunAddsTheSamePointsAgain) {
    model::ContaminationRun once(fields, soluble, suspended, total);
    once.run();
    once.run();
    for (const Points* points : {&soluble.points, &suspended.points, &total.points}) {
        const std::size_t half = points->size() / 2;
        ASSERT_GT(half, 0u);
        expectSamePoints(Points(points->begin() + static_cast<std::ptrdiff_t>(half), points->end()),
                         prefix(*points, half));
    }
    EXPECT_EQ(fields.reads.size(), 2 * kFullReadOrder.size());
}

TEST_F(ContaminationRunTest, ZeroTFailsAtTheFirstTotalStep) {
    fields.set(Field::Edit5, "0");
    try {
        run();
        FAIL() << "no error";
    } catch (const model::ArithmeticError& e) {
        EXPECT_EQ(e.kind(), model::ArithmeticError::Kind::InvalidOperation);
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    EXPECT_EQ(fields.reads, kFullReadOrder);
    ASSERT_EQ(soluble.points.size(), 89u);
    ASSERT_EQ(suspended.points.size(), 49u);
    for (const auto& p : soluble.points)
        EXPECT_EQ(p.y, 200.0);
    for (const auto& p : suspended.points)
        EXPECT_EQ(p.y, 100.0);
    EXPECT_TRUE(total.points.empty());
}

TEST_F(ContaminationRunTest, NegativeTGivesTheSameSolubleAndSuspendedPoints) {
    fields.set(Field::Edit5, "-10");
    // With t < 0 the total phase does not end by itself; stop it once it has gone a while.
    EXPECT_THROW(run([](const model::RunProgress& p) { return p.phase < 3; }), model::RunCancelled);
    expectSamePoints(soluble.points, startup().soluble.points);
    expectSamePoints(suspended.points, startup().suspended.points);

    // The load falls for five steps, then rises without bound.
    ASSERT_GT(total.points.size(), 100u);
    // The first total step has E = B = 0 and divides by t what carries the factor K: the same.
    EXPECT_EQ(bits(total.points[0].y), bits(startup().total.points[0].y));
    for (std::size_t k = 1; k < total.points.size(); ++k)
        EXPECT_EQ(total.points[k].y < total.points[k - 1].y, k < 5) << "step " << k + 1;
    EXPECT_NEAR(total.points[4].y, 298.664, 1e-3);
}

TEST_F(ContaminationRunTest, HookThatSaysStopEndsTheRunKeepingItsPoints) {
    // A long soluble phase: with t = 0 the load stays put and D counts down from 20000.
    fields.set(Field::Edit3, "20000");
    fields.set(Field::Edit5, "0");
    RecordedRun full;
    full.fields = fields;
    EXPECT_THROW(full.run(), model::ArithmeticError);

    std::vector<model::RunProgress> calls;
    auto hook = [&calls](const model::RunProgress& p) {
        calls.push_back(p);
        return calls.size() < 2;
    };
    EXPECT_THROW(run(hook), model::RunCancelled);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].phase, 1);
    EXPECT_LT(calls[0].step, calls[1].step);
    EXPECT_LT(calls[0].fraction, calls[1].fraction);
    EXPECT_EQ(static_cast<std::size_t>(calls[1].points), soluble.points.size());
    EXPECT_EQ(calls[1].step, calls[1].points);
    EXPECT_LT(soluble.points.size(), full.soluble.points.size());
    expectSamePoints(soluble.points, prefix(full.soluble.points, soluble.points.size()));
    EXPECT_TRUE(suspended.points.empty());
    EXPECT_TRUE(total.points.empty());
}

TEST_F(ContaminationRunTest, SeriesThatFailsEndsTheRunKeepingEarlierPoints) {
    suspended.failAt = 5;
    EXPECT_THROW(run(), RecordingSeries::Full);
    expectSamePoints(soluble.points, startup().soluble.points);
    expectSamePoints(suspended.points, prefix(startup().suspended.points, 5));
    EXPECT_TRUE(total.points.empty());
}

// Inputs at the bounds of the phase tests. A phase marked "as start-up" must give exactly the
// points it gives with the start-up texts, because the changed input does not enter it.
struct Bounds {
    std::string name;
    Field field;
    std::string text;
    std::size_t soluble, suspended, total;
    bool solubleAsStartup, suspendedAsStartup;
};

void PrintTo(const Bounds& b, std::ostream* os) {
    *os << b.name;
}

class RunBoundsTest : public ContaminationRunTest, public ::testing::WithParamInterface<Bounds> {};

TEST_P(RunBoundsTest, PhasesEndAtTheirBounds) {
    const Bounds& b = GetParam();
    fields.set(b.field, b.text);
    run();
    EXPECT_EQ(soluble.points.size(), b.soluble);
    EXPECT_EQ(suspended.points.size(), b.suspended);
    EXPECT_EQ(total.points.size(), b.total);
    if (b.solubleAsStartup)
        expectSamePoints(soluble.points, startup().soluble.points);
    if (b.suspendedAsStartup)
        expectSamePoints(suspended.points, startup().suspended.points);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RunBoundsTest,
    ::testing::Values(Bounds{"DOne", Field::Edit3, "1", 0, 49, 0, false, true},
                      Bounds{"DZero", Field::Edit3, "0", 0, 49, 0, false, true},
                      Bounds{"DNegative", Field::Edit3, "-90", 0, 49, 0, false, true},
                      Bounds{"PhZero", Field::Edit4, "0", 89, 0, 0, true, false},
                      Bounds{"PhNegative", Field::Edit4, "-5", 89, 0, 0, true, false},
                      Bounds{"PhOne", Field::Edit4, "1", 89, 9, 0, true, false},
                      Bounds{"NZero", Field::Edit1, "0", 0, 0, 0, false, false},
                      Bounds{"NNegative", Field::Edit1, "-300", 0, 0, 0, false, false}),
    [](const auto& info) { return info.param.name; });

// Texts that do not convert: the run stops at the first bad field in reading order, before any
// point, having read no field after it.
struct BadTexts {
    std::string name;
    std::vector<std::pair<Field, std::string>> texts;
    std::string quoted;
    std::vector<Field> reads;
};

void PrintTo(const BadTexts& b, std::ostream* os) {
    *os << b.name;
}

class BadTextTest : public ContaminationRunTest, public ::testing::WithParamInterface<BadTexts> {};

TEST_P(BadTextTest, StopsBeforeAnyPointQuotingTheFirstBadField) {
    const BadTexts& b = GetParam();
    for (const auto& [field, text] : b.texts)
        fields.set(field, text);
    try {
        run();
        FAIL() << "no error";
    } catch (const model::ConversionError& e) {
        EXPECT_EQ(e.message(), "'" + b.quoted + "' is not a valid integer value");
        EXPECT_EQ(e.field(), b.reads.back()); // the field whose text it quotes
    }
    EXPECT_EQ(fields.reads, b.reads);
    EXPECT_TRUE(soluble.points.empty());
    EXPECT_TRUE(suspended.points.empty());
    EXPECT_TRUE(total.points.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BadTextTest,
    ::testing::Values(
        BadTexts{"InD", {{Field::Edit3, "abc"}}, "abc", {Field::Edit2, Field::Edit3}},
        BadTexts{"InN",
                 {{Field::Edit1, "abc"}},
                 "abc",
                 {Field::Edit2, Field::Edit3, Field::Edit4, Field::Edit5, Field::Edit1}},
        // Edit1 comes first on the window but is read after the parameters.
        BadTexts{"InNAndPh",
                 {{Field::Edit1, "x1y"}, {Field::Edit4, "4.5"}},
                 "4.5",
                 {Field::Edit2, Field::Edit3, Field::Edit4}},
        BadTexts{"EmptyTAndC", {{Field::Edit5, ""}, {Field::Edit2, " 1 "}}, " 1 ", {Field::Edit2}},
        BadTexts{"EmptyT",
                 {{Field::Edit5, ""}},
                 "",
                 {Field::Edit2, Field::Edit3, Field::Edit4, Field::Edit5}}),
    [](const auto& info) { return info.param.name; });

// The parameters are read again for the total phase; a text that fails only then (typed while the
// first two phases ran) is named by its field too, after their points.
TEST_F(ContaminationRunTest, TextThatFailsOnItsSecondReadNamesItsField) {
    struct ChangedAfterFirstRead : RecordingFields {
        std::string text(Field field) const override {
            const std::string first = RecordingFields::text(field);
            return std::count(reads.begin(), reads.end(), field) > 1 && field == Field::Edit3
                       ? "9O"
                       : first;
        }
    } changing;
    try {
        model::ContaminationRun(changing, soluble, suspended, total).run();
        FAIL() << "no error";
    } catch (const model::ConversionError& e) {
        EXPECT_EQ(e.message(), "'9O' is not a valid integer value");
        EXPECT_EQ(e.field(), Field::Edit3);
    }
    EXPECT_EQ(changing.reads, std::vector<Field>(kFullReadOrder.begin(), kFullReadOrder.end() - 1));
    EXPECT_EQ(soluble.points.size(), 89u);
    EXPECT_EQ(suspended.points.size(), 49u);
    EXPECT_TRUE(total.points.empty());
}

} // namespace
