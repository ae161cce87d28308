/*
 * Makes runs into a window's three charts, keeps a record of them in the log, and exports, saves
 * and reopens those records. run() fills the first series of the three charts and appends a record
 * whether the run succeeds or throws. Opening a session goes the same way: the charts and the log
 * are emptied, then the recorded runs are made again through run() and compared with the file. One
 * index, the phase, ties together charts_, a record's points and shownFrom_, the lowest run number
 * whose points a chart still counts as showing. Clearing one chart raises that bound and leaves
 * the log alone; clearing them all empties the log and lowers the bounds again.
 */
#include "RunActions.h"

#include "Arithmetic.h"
#include "ChartMenu.h"
#include "PerformRun.h"
#include "PhaseNames.h"
#include "RunTable.h"
#include "RunText.h"
#include "RunsWindow.h"
#include "SafeFileWriter.h"
#include "SessionCheck.h"
#include "SessionError.h"
#include "SessionFile.h"
#include "SessionWriter.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMessageBox>
#include <QTableView>
#include <QWidget>
#include <exception>
#include <new>

#ifndef CONTAMINATION_VERSION
#error "CONTAMINATION_VERSION must be defined by the build"
#endif

namespace {

// Lines of differences the box shows; the rest are in its details.
constexpr int kShownDifferences = 10;

// Writes all of the text, so that a device's refusal ends the write with its reason.
bool writeAll(QIODevice& out, const std::string& text) {
    // A partial write returns a smaller count and an error returns -1, so either one compares
    // unequal and gives false.
    return out.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

// "runs" becomes "runs.csv", while "runs.txt" stays as typed. An empty name stays empty, so that
// the callers' isEmpty() test still sees that no file was chosen.
QString withSuffix(QString file, const QString& suffix) {
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + suffix;
    return file;
}

} // namespace

// The order of the charts matters: a chart's place in the array is also its index in a record's
// points, in shownFrom_ and in the phase names. The callbacks below capture this object and read
// the log and running_ when they are called, not now.
RunActions::RunActions(QWidget* window, std::array<TChart*, 3> charts, Runner runner)
    : WindowRuns(window), log_(this), charts_(charts), runner_(std::move(runner)) {
    // A chart's read-out names the run of the point and its inputs; the run still on has no
    // record yet, but its number and texts are known.
    for (TChart* chart : charts_)
        chart->setRunText([this](std::uint64_t number) {
            if (const model::RunRecord* record = log_.find(number))
                return run_text::runLine(*record);
            // Reached for points of the run in progress, which run() puts into running_ before the
            // first point and appends to the log only at the end.
            if (running_ && running_->number == number)
                return run_text::runLine(*running_);
            return QString();
        });
    // The runs selected in the Runs window stand out in every chart.
    connect(&log_, &RunLog::selectionChanged, this, [this] {
        for (TChart* chart : charts_)
            chart->setSelectedRuns(log_.selected());
    });
    // A run unchecked in the Runs window is left out of every chart's drawing.
    connect(&log_, &RunLog::hiddenChanged, this, [this] {
        for (TChart* chart : charts_)
            chart->setHiddenRuns(log_.hidden());
    });
}

// The cast is unchecked: it holds only while the parent is a QWidget, so this object must not be
// given a parent of another kind.
QWidget* RunActions::window() const {
    return static_cast<QWidget*>(parent());
}

// On failure the record, with outcome Error and the points that got in, is in the log before the
// exception goes on to the caller. openSessionFile() relies on that order when memory runs out.
model::RunRecord RunActions::run(std::uint64_t number, const std::array<std::string, 5>& texts,
                                 const model::RunOptions& options) {
    // Counts from before the run, so that a failed run's points can be told by difference: 120
    // before and 150 after make 30.
    std::array<std::size_t, 3> before{};
    for (std::size_t p = 0; p < charts_.size(); ++p)
        before[p] = charts_[p]->series(0)->count();
    // Every point keeps the number of the run that added it.
    for (TChart* chart : charts_)
        chart->series(0)->startRun(number);
    running_.emplace();
    running_->number = number;
    running_->texts = texts;
    model::RunRecord record;
    try {
        record = model::performRun(number, texts, *charts_[0]->series(0), *charts_[1]->series(0),
                                   *charts_[2]->series(0), options);
    } catch (...) {
        // performRun() threw before its result was assigned, so the record is still a default one
        // and its number and texts are filled in here.
        record.number = number;
        record.texts = texts;
        record.outcome = model::RunOutcome::Error;
        // Throws the caught exception again just to sort it by type. bad_alloc comes first because
        // it derives from std::exception, whose handler would otherwise take it.
        try {
            throw;
        } catch (const std::bad_alloc&) {
            record.message = "not enough memory";
        } catch (const std::exception& e) {
            record.message = e.what();
        } catch (...) {
            record.message = "Unknown error";
        }
        for (std::size_t p = 0; p < charts_.size(); ++p)
            record.points[p] = charts_[p]->series(0)->count() - before[p];
        running_.reset();
        log_.append(record);
        // The inner handlers are done by now, so this passes on the original exception, not a copy
        // cut down to a base class.
        throw;
    }
    running_.reset();
    log_.append(record);
    return record;
}

// Compares addresses, so a chart outside the three gives -1; callers must test for that before
// they use the result as an index.
int RunActions::phaseOf(const TChart& chart) const {
    for (std::size_t p = 0; p < charts_.size(); ++p)
        if (charts_[p] == &chart)
            return static_cast<int>(p);
    return -1;
}

// Looks at every series of every chart under the window, not just the three that runs fill, since
// clearAll() empties those other charts too.
bool RunActions::holdsPoints() const {
    for (const TChart* chart : window()->findChildren<TChart*>())
        for (int s = 0; s < chart->seriesCount(); ++s)
            if (chart->series(s)->count() > 0)
                return true;
    return false;
}

// Finds the first chart that lacks points of a run still in the log. With shownFrom_ at {1, 6, 1}
// and run 4 holding 12 points for the second chart, the result is 1. A run that added nothing to a
// chart does not count as cleared from it.
int RunActions::clearedPhase() const {
    for (std::size_t p = 0; p < charts_.size(); ++p)
        for (const model::RunRecord& record : log_.records())
            if (record.number < shownFrom_[p] && record.points[p] > 0)
                return static_cast<int>(p);
    return -1;
}

void RunActions::clearAll() {
    for (TChart* chart : window()->findChildren<TChart*>())
        chart->clear();
    allChartsCleared();
}

// Notes a clearing without doing it, and keeps the log. If the next run is number 6, runs 1 to 5
// stop counting as shown in this chart, while the other two charts keep their bounds.
void RunActions::chartCleared(const TChart& chart) {
    const int phase = phaseOf(chart);
    if (phase >= 0)
        shownFrom_[static_cast<std::size_t>(phase)] = log_.nextNumber();
}

// The bounds must go back to 1 along with the log: a session's runs are made again under their
// recorded numbers, and a bound of 6 left over would treat a new run 3 as cleared.
void RunActions::allChartsCleared() {
    log_.clear();
    shownFrom_ = {1, 1, 1};
}

// The test is the counterpart of the one in clearedPhase(): a run with points in this chart is
// either listed here or counted as cleared there. Change both together.
QString RunActions::runsShownIn(const TChart& chart) const {
    const int phase = phaseOf(chart);
    if (phase < 0)
        return {};
    const auto p = static_cast<std::size_t>(phase);
    QStringList lines;
    for (const model::RunRecord& record : log_.records())
        if (record.number >= shownFrom_[p] && record.points[p] > 0)
            lines << run_text::runLine(record);
    return lines.join(QLatin1Char('\n'));
}

std::optional<chart::ShownRuns> RunActions::shownRuns(const TChart& chart) const {
    const int phase = phaseOf(chart);
    if (phase < 0)
        return std::nullopt;
    return chart::ShownRuns{std::string(model::kPhaseNames[static_cast<std::size_t>(phase)])};
}

void RunActions::showError(const QString& title, const QString& text) const {
    QMessageBox box(QMessageBox::Critical, title, QString(), QMessageBox::Ok, window());
    box.setObjectName(QStringLiteral("SessionErrorBox"));
    box.setTextFormat(Qt::PlainText); // before the text: a file name is never read as markup
    box.setText(text);
    box.exec();
}

// The window is made at the first call and used again later; raising and activating it brings
// forward one that is already open behind others.
void RunActions::showRuns() {
    if (!runsWindow_)
        runsWindow_ = new RunsWindow(log_, window());
    runsWindow_->show();
    runsWindow_->raise();
    runsWindow_->activateWindow();
    runsWindow_->table()->setFocus(Qt::ActiveWindowFocusReason);
}

void RunActions::exportRuns() {
    QString selected = tr("CSV table (*.csv)");
    const QString file = withSuffix(
        ChartMenu::chooseFileToWrite(window(), tr("Export runs"),
                                     tr("runs") + QStringLiteral(".csv"), {selected}, &selected),
        QStringLiteral("csv"));
    if (!file.isEmpty())
        exportRunsTo(file);
}

bool RunActions::exportRunsTo(const QString& path) {
    return chart::writeFileSafely(window(), path, [this](QIODevice& out) {
        // Rows go out in blocks, so that a long table costs few writes.
        constexpr std::size_t kBlockBytes = 1 << 16;
        // The header starts the first block, so an empty log still gives a table with its header
        // line.
        std::string block(model::run_table::header());
        for (const model::RunRecord& record : log_.records()) {
            block += model::run_table::row(record);
            // Tested after a whole row is added, so a block may pass 65536 bytes by part of a row,
            // but no row is split between blocks.
            if (block.size() >= kBlockBytes) {
                if (!writeAll(out, block))
                    return false;
                block.clear();
            }
        }
        return writeAll(out, block);
    });
}

void RunActions::saveSession() {
    // A session keeps whole runs: a chart cleared after some of them gets their points back when
    // the session is opened.
    if (const int phase = clearedPhase(); phase >= 0) {
        QMessageBox box(QMessageBox::Question, tr("Save session"), QString(),
                        QMessageBox::Save | QMessageBox::Cancel, window());
        box.setObjectName(QStringLiteral("ClearedChartQuestion"));
        box.setTextFormat(Qt::PlainText);
        box.setText(tr("The chart “%1” was cleared after some of these runs.")
                        .arg(charts_[static_cast<std::size_t>(phase)]->caption()));
        box.setInformativeText(tr("A session keeps every run whole: opened, it shows their "
                                  "points in every chart again."));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        // Escape counts as Cancel, so anything but Save leaves before a file is asked for.
        if (box.clickedButton() != box.button(QMessageBox::Save))
            return;
    }
    QString selected = tr("Sessions (*.%1)").arg(session_file::suffix());
    const QString file = withSuffix(
        ChartMenu::chooseFileToWrite(window(), tr("Save session"),
                                     tr("session") + QLatin1Char('.') + session_file::suffix(),
                                     {selected}, &selected),
        session_file::suffix());
    if (!file.isEmpty())
        saveSessionTo(file);
}

bool RunActions::saveSessionTo(const QString& path) {
    const model::Session session{CONTAMINATION_VERSION,
                                 model::arithmeticName(model::buildArithmetic()), log_.records()};
    // The whole text is made in memory first, so a session that cannot be written as text fails
    // before the file at the path is touched.
    std::string text;
    try {
        text = model::writeSession(session);
    } catch (const model::SessionError& e) {
        showError(tr("Cannot save session"),
                  tr("The session “%1” could not be saved: %2.")
                      .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
        return false;
    }
    return chart::writeFileSafely(window(), path,
                                  [&text](QIODevice& out) { return writeAll(out, text); });
}

void RunActions::openSession() {
    const QString file = ChartMenu::chooseFileToRead(
        window(), tr("Open session"),
        {tr("Sessions (*.%1)").arg(session_file::suffix()), tr("All files (*)")});
    if (!file.isEmpty())
        openSessionFile(file);
}

// Returns false when the file cannot be read, the user declines or the runner does not finish.
// Returns true once the runs are made, even if some failed or differ from the file. The file is
// read in full before anything is discarded.
bool RunActions::openSessionFile(const QString& path) {
    QString error;
    const std::optional<model::Session> session = session_file::read(path, &error);
    if (!session) {
        showError(tr("Cannot open session"), error);
        return false;
    }
    // The log is asked as well as the charts, because runs without points, or whose charts were
    // cleared, would be lost too.
    if ((holdsPoints() || !log_.empty()) &&
        !ChartMenu::confirmDiscard(
            window(), tr("Open session"),
            tr("Open the session “%1”?").arg(QFileInfo(path).fileName()),
            tr("The runs in the charts now are discarded, and the session's runs are made again "
               "in their place.")))
        return false;

    std::vector<model::RunRecord> made;
    // Room for all the runs up front, so that adding the stopped run after memory ran out need not
    // grow the vector.
    made.reserve(session->runs.size());
    bool outOfMemory = false;
    bool stoppedMade = false; // the run memory stopped is the last of those made
    // The charts are cleared inside the job, so nothing is lost until the runner starts it. The
    // job refers to local variables here, so the runner must be done with it when it returns.
    const bool finished = runner_([&](const model::ProgressHook& hook) {
        clearAll();
        bool cancelled = false;
        for (const model::RunRecord& recorded : session->runs) {
            model::RunOptions options;
            options.hook = [&](const model::RunProgress& progress) {
                // Once the hook has refused, it is not asked again and every later call returns
                // false, so a cancel cannot be taken back by a later progress report.
                cancelled = cancelled || !hook(progress);
                return !cancelled;
            };
            options.stop = model::recordedStop(recorded);
            try {
                made.push_back(run(recorded.number, recorded.texts, options));
            } catch (const std::bad_alloc&) {
                // As a click's run, the run stopped where memory ran out, its points and its
                // record kept; the later runs are not made. The window says so first, with the
                // memory it set aside for that given back.
                outOfMemory = true;
                // run() may have run out of memory before its record was in the log; the last
                // record would then belong to an earlier run, and the number tells the two apart.
                if (!log_.empty() && log_.records().back().number == recorded.number) {
                    made.push_back(log_.records().back());
                    stoppedMade = true;
                }
                throw;
            }
            // Tested after the run is added, so a run that was cancelled part way and returned is
            // compared with the file too.
            if (cancelled)
                break;
        }
    });
    if (!finished)
        return false;

    // The runs that failed show their errors as their clicks did, in one box rather than one
    // box a run; then what came out otherwise than the file says.
    QStringList failures;
    // The run memory stopped is among the differences, with its outcome.
    const std::size_t failed = stoppedMade ? made.size() - 1 : made.size();
    // With five runs made and memory gone in the fifth, this covers the first four, so the fifth
    // is not listed twice.
    for (std::size_t k = 0; k < failed; ++k)
        if (made[k].outcome == model::RunOutcome::Error)
            failures << run_text::runLine(made[k]) + QStringLiteral(" — ") +
                            run_text::outcome(made[k]);
    const QStringList differences = session_check::differences(
        session->runs, made,
        outOfMemory ? session_check::Unmade::OutOfMemory : session_check::Unmade::Cancelled);
    // A session that came out as recorded, with no failed runs, opens without a box.
    if (failures.isEmpty() && differences.isEmpty())
        return true;
    const QString name = QFileInfo(path).fileName();
    QMessageBox box(differences.isEmpty() ? QMessageBox::Critical : QMessageBox::Warning,
                    tr("Open session"), QString(), QMessageBox::Ok, window());
    box.setObjectName(QStringLiteral("SessionOpenedBox"));
    box.setTextFormat(Qt::PlainText);
    box.setText(differences.isEmpty()
                    ? tr("The session “%1” is open; %n of its runs failed, as when they were made.",
                         nullptr, static_cast<int>(failures.size()))
                          .arg(name)
                    : tr("The session “%1” is open, but not every run came out as the file says.")
                          .arg(name));
    // Differences come first and so take the ten places first: 8 differences and 5 failures show
    // all 8 and 2 failures, then "3 more".
    QStringList lines = differences + failures;
    QStringList shown = lines.mid(0, kShownDifferences);
    if (lines.size() > kShownDifferences)
        shown << tr("… and %1 more (see the details).").arg(lines.size() - kShownDifferences);
    const QString arithmetic = QString::fromLatin1(model::arithmeticName(model::buildArithmetic()));
    // Another arithmetic is mentioned only beside actual differences, as a possible reason for
    // them; by itself it is not reported.
    if (!differences.isEmpty() && session->arithmetic != arithmetic.toStdString())
        shown << tr("The file was written by version %1 computing in “%2”; this version "
                    "computes in “%3”.")
                     .arg(run_text::shown(session->program), run_text::shown(session->arithmetic),
                          arithmetic);
    box.setInformativeText(shown.join(QLatin1Char('\n')));
    // The details repeat the lines already shown, so that the full list can be read in one place.
    if (lines.size() > kShownDifferences)
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    box.exec();
    return true;
}
