/*
 * Performs one run and turns the way it ended into a record. The three target series are wrapped
 * in limiters whose limits combine the point budget with a replay's recorded stop, so both kinds
 * of stop arrive as the same exception. The handlers then work out which one it was, and the
 * counts are read from the limiters last.
 */
#include "PerformRun.h"

#include "ContaminationRun.h"
#include "ConversionError.h"
#include "FixedFieldTexts.h"
#include "LimitedSeries.h"
#include "PointBudgetError.h"
#include "RunCancelled.h"
#include "RunError.h"

#include <algorithm>

namespace model {

std::optional<RecordedStop> recordedStop(const RunRecord& record) {
    if (record.outcome != RunOutcome::Cancelled && record.outcome != RunOutcome::Budget)
        return std::nullopt;
    return RecordedStop{record.points, record.outcome, record.message};
}

std::string budgetMessage(std::size_t phase, std::uint64_t maxPoints) {
    return "the " + std::string(kPhaseNames.at(phase)) + " phase reached the point budget of " +
           std::to_string(maxPoints) + " points";
}

RunRecord performRun(std::uint64_t number, const std::array<std::string, 5>& texts,
                     ResultSeries& soluble, ResultSeries& suspended, ResultSeries& total,
                     const RunOptions& options) {
    std::array<std::uint64_t, kPhaseCount> limits;
    // The smaller limit holds for each phase on its own: a budget of 1000 with a recorded stop at
    // 400 gives 400. A phase the recorded run never reached has 0 points, so a replay stops at
    // that phase's first point.
    for (std::size_t p = 0; p < kPhaseCount; ++p)
        limits[p] = std::min(options.maxPoints,
                             options.stop ? options.stop->points[p] : LimitedSeries::kNoLimit);
    std::array<LimitedSeries, kPhaseCount> series = {LimitedSeries(soluble, limits[0]),
                                                     LimitedSeries(suspended, limits[1]),
                                                     LimitedSeries(total, limits[2])};

    RunRecord record;
    record.number = number;
    record.texts = texts;
    const FixedFieldTexts fields(texts);
    try {
        ContaminationRun(fields, series[0], series[1], series[2])
            .run(options.hook, options.arithmetic);
    } catch (const LimitedSeries::LimitReached&) {
        std::size_t phase = 0;
        // A limiter sets reached() just before it throws, so the search ends at the phase that
        // stopped the run.
        while (!series[phase].reached())
            ++phase;
        // A tie between the budget and the recorded stop replays the record.
        if (options.stop && series[phase].count() == options.stop->points[phase]) {
            // With a budget of 300 and a recorded stop at 400, the count is 300 and the branch
            // below reports the budget instead.
            record.outcome = options.stop->outcome;
            record.message = options.stop->message;
        } else {
            record.outcome = RunOutcome::Budget;
            record.message = budgetMessage(phase, options.maxPoints);
        }
    } catch (const PointBudgetError& e) {
        record.outcome = RunOutcome::Budget;
        record.message = e.message();
    } catch (const ConversionError& e) {
        record.outcome = RunOutcome::Error;
        record.message = e.message();
        record.field = e.field();
    } catch (const RunCancelled&) {
        record.outcome = RunOutcome::Cancelled;
    } catch (const RunError& e) {
        // RunError is the base of the three error types handled above, so this handler has to come
        // after them.
        record.outcome = RunOutcome::Error;
        record.message = e.message();
    }
    // Reached after every handled ending, so a run that broke off still records its partial
    // counts, which a replay later takes as its limits.
    for (std::size_t p = 0; p < kPhaseCount; ++p)
        record.points[p] = series[p].count();
    return record;
}

} // namespace model
