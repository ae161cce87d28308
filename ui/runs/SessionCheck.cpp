/*
 * Compares two lists of runs by position and words what differs as translated sentences. Each pair
 * in the length both lists share goes through same(); a pair that fails it is put into words by
 * described(), once for each side. Recorded runs past the end of the made list are then covered by
 * one closing sentence, whose wording depends on the reason passed in. An empty result means no
 * difference was found.
 */
#include "SessionCheck.h"

#include "RunText.h"
#include "SessionFormat.h"

#include <QCoreApplication>
#include <QLocale>

namespace session_check {

namespace {

// "ended (89, 49 and 80 points)", "error “…” (49, 49 and 0 points)"
QString described(const model::RunRecord& record) {
    const QLocale locale;
    QString outcome = run_text::outcomeInFull(record);
    if (record.outcome == model::RunOutcome::Error)
        outcome = QCoreApplication::translate("SessionCheck", "error “%1”").arg(outcome);
    // The four texts go in through one arg() call, so a message that itself contains "%2" is kept
    // as it is and not filled with a number.
    return QCoreApplication::translate("SessionCheck", "%1 (%2, %3 and %4 points)")
        .arg(outcome, locale.toString(static_cast<qulonglong>(record.points[0])),
             locale.toString(static_cast<qulonglong>(record.points[1])),
             locale.toString(static_cast<qulonglong>(record.points[2])));
}

bool same(const model::RunRecord& a, const model::RunRecord& b) {
    if (a.outcome != b.outcome || a.points != b.points)
        return false;
    // The outcomes are equal by now, so asking about one is enough. For an outcome without a
    // message, differing message texts don't count.
    return !model::session::hasMessage(a.outcome) || a.message == b.message;
}

} // namespace

QStringList differences(const std::vector<model::RunRecord>& recorded,
                        const std::vector<model::RunRecord>& made, Unmade why) {
    QStringList lines;
    const std::size_t compared = std::min(recorded.size(), made.size());
    for (std::size_t k = 0; k < compared; ++k)
        if (!same(recorded[k], made[k]))
            lines << QCoreApplication::translate("SessionCheck",
                                                 "run %1: in the file %2; made again, %3.")
                         .arg(recorded[k].number)
                         .arg(described(recorded[k]), described(made[k]));
    if (made.size() < recorded.size()) {
        // The made list is shorter here, so this index is valid and back() has an element. With
        // runs 1 to 5 recorded and three made, index 3 gives run 4 and the sentence names runs 4
        // to 5; with four made, both ends are 5 and the singular sentence is used.
        const std::uint64_t first = recorded[made.size()].number;
        const std::uint64_t last = recorded.back().number;
        const bool cancelled = why == Unmade::Cancelled;
        if (first == last)
            lines << (cancelled
                          ? QCoreApplication::translate(
                                "SessionCheck", "run %1 was not made: the opening was cancelled.")
                          : QCoreApplication::translate(
                                "SessionCheck",
                                "run %1 was not made: there was not enough memory."))
                         .arg(first);
        else
            lines << (cancelled ? QCoreApplication::translate(
                                      "SessionCheck",
                                      "runs %1 to %2 were not made: the opening was cancelled.")
                                : QCoreApplication::translate(
                                      "SessionCheck",
                                      "runs %1 to %2 were not made: there was not enough memory."))
                         .arg(first)
                         .arg(last);
    }
    return lines;
}

} // namespace session_check
