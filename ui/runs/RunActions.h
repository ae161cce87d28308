// The window's runs: each run is made into the window's three result series and recorded in its
// run log, and what the chart menu offers about them (WindowRuns) is done here: the Runs window,
// the run table exported, sessions saved and opened again run by run, the numbering after a
// clear, and the runs behind a chart for the metadata of its pictures.
#pragma once

#include "RunLog.h"
#include "RunOptions.h"
#include "RunRecord.h"
#include "RunsWindow.h"
#include "Session.h"
#include "WindowRuns.h"

#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <string>

class TChart;

class RunActions : public WindowRuns {
    Q_OBJECT
public:
    // Runs `body` while the window is busy, with a progress hook that shows a long run's progress
    // dialog and stops the run when the user cancels or the window closes. False, and `body` not
    // called, while a run is already on; false too when the window closed meanwhile.
    using Body = std::function<void(const model::ProgressHook&)>;
    using Runner = std::function<bool(const Body&)>;

    // The charts of the soluble, suspended and total phases, whose first series a run fills.
    RunActions(QWidget* window, std::array<TChart*, 3> charts, Runner runner);

    RunLog& log() { return log_; }
    const RunLog& log() const { return log_; }

    // Makes one run from the texts, numbered `number`, and records it in the log. An exception
    // that is not the run's own (no memory left, say) is recorded as an error with the points
    // added so far, and goes on to the caller.
    model::RunRecord run(std::uint64_t number, const std::array<std::string, 5>& texts,
                         const model::RunOptions& options);

    // What the menu's items do once a file is chosen; each says in a box what went wrong.
    // Opening reads and checks the whole file first and changes nothing if it is refused or the
    // user keeps the charts; then it empties the charts, makes each run again from its texts
    // (a cancelled or budget-stopped one stops where it stopped) and says where a run came out
    // other than the file says.
    bool openSessionFile(const QString& path);
    bool saveSessionTo(const QString& path);
    bool exportRunsTo(const QString& path);

    // The Runs window, made when first shown; null before.
    RunsWindow* runsWindow() const { return runsWindow_; }

    void showRuns() override;
    void exportRuns() override;
    void saveSession() override;
    void openSession() override;
    void chartCleared(const TChart& chart) override;
    void allChartsCleared() override;
    QString runsShownIn(const TChart& chart) const override;
    std::optional<chart::ShownRuns> shownRuns(const TChart& chart) const override;

private:
    QWidget* window() const;
    // The phase whose points the chart shows, or -1.
    int phaseOf(const TChart& chart) const;
    bool holdsPoints() const;
    // A phase whose chart was cleared after runs that added points to it, or -1.
    int clearedPhase() const;
    void clearAll();
    void showError(const QString& title, const QString& text) const;

    RunLog log_;
    std::array<TChart*, 3> charts_;
    Runner runner_;
    // The first run whose points each phase's chart still holds: later than the first run of the
    // log once that chart alone was cleared.
    std::array<std::uint64_t, 3> shownFrom_{1, 1, 1};
    QPointer<RunsWindow> runsWindow_;
    // The number and texts of the run on, until its record is in the log.
    std::optional<model::RunRecord> running_;
};
