// One contamination run: reads the five field texts, runs the soluble, suspended and total phases
// in turn and appends each step's point to that phase's series. Errors end the run as RunError
// subclasses; points delivered before the error stay in the series.
#pragma once

#include "Arithmetic.h"
#include "FieldTexts.h"
#include "ResultSeries.h"
#include "RunProgress.h"

namespace model {

class ContaminationRun {
public:
    // The soluble coefficient E when phase 1 begins: the same value phase 3 resets it to.
    static constexpr double kSolubleCoefficientStart = 0.0;

    ContaminationRun(const FieldTexts& fields, ResultSeries& soluble, ResultSeries& suspended,
                     ResultSeries& total)
        : fields_(fields), soluble_(soluble), suspended_(suspended), total_(total) {}

    // The hook, when given, is called every few thousand steps (well under a millisecond of work
    // apart) and may stop the run by returning false. Every arithmetic that isAvailable() gives
    // the same points and errors; the x87 is the faster.
    void run(const ProgressHook& hook = {}, Arithmetic arithmetic = buildArithmetic());

private:
    const FieldTexts& fields_;
    ResultSeries& soluble_;
    ResultSeries& suspended_;
    ResultSeries& total_;
};

} // namespace model
