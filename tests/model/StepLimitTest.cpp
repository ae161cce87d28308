// A phase long enough to carry its 32-bit step counter past 2147483647 ends the run there with
// its own error instead of wrapping the counter. Takes 2^31 steps, some seconds of work on the
// x87; the soft type would take minutes, and the limit is the same code in both, so the test runs
// where there is an x87.

#include "ContaminationRun.h"
#include "RecordingFields.h"
#include "StepLimitError.h"
#include "SummarySeries.h"

#include <gtest/gtest.h>

namespace {

TEST(StepLimitTest, SuspendedPhaseStopsAtTheLastCountableStep) {
    if (!model::isAvailable(model::Arithmetic::X87Extended))
        GTEST_SKIP() << "2^31 steps take too long without the x87";
    // D = 1 skips phase 1; with t = 0 the suspended load never falls, and ph = 214748365 lets
    // phase 2 run for 2147483649 steps, two more than its counter can number.
    RecordingFields fields;
    fields.texts = {"300", "100", "1", "214748365", "0"};
    // 2^31 points would not fit in memory; the summary keeps only their number and the last.
    model::SummarySeries soluble, suspended, total;
    try {
        model::ContaminationRun(fields, soluble, suspended, total)
            .run({}, model::Arithmetic::X87Extended);
        FAIL() << "the run should have stopped at the step limit";
    } catch (const model::StepLimitError& e) {
        EXPECT_STREQ(e.what(),
                     "Phase 2 passed 2147483647 steps, the largest step number it can count");
    }
    EXPECT_EQ(soluble.count(), 0u);
    EXPECT_EQ(suspended.count(), 2147483647u);
    ASSERT_TRUE(suspended.last());
    EXPECT_EQ(suspended.last()->x, 2147483647.0);
    EXPECT_EQ(suspended.last()->y, 100.0);
    EXPECT_EQ(total.count(), 0u);
}

} // namespace
