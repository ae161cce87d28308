// The main window: five input fields, the button that starts a contamination run, and the three
// charts that keep every run's points. Its layout, texts, tab order and click binding come from
// Unit1.ui, the components in a client area that scrolls when the window is smaller than it; this
// class adds the result series, the click's behaviour, the record of its runs (RunActions) and
// the window's names for the desktop.
#pragma once

#include "RunActions.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>

class LongRunMonitor;
class TLineSeries;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The outer size and position of the window, frame included where there is one.
    static constexpr QRect kFrameGeometry{213, 186, 870, 640};

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // How long a run may take before the progress dialog appears.
    void setProgressDelay(int ms) { progressDelayMs_ = ms; }

    // The window's runs, their record and sessions.
    RunActions& runs() { return *runs_; }
    RunLog& runLog() { return runs_->log(); }

    // Opens a session once the window shows, as the command line asks.
    void openSessionWhenShown(const QString& file);

public slots:
    // One contamination run from the fields' texts into the first series of the three charts,
    // recorded in the run log with the texts it read. An error ends the run and goes to the
    // application's error display; once its box is closed, a field whose text did not convert
    // has the focus with its text selected, and otherwise the focus is where it was. A click that
    // arrives while a run, its progress dialog or its error box is still on the stack is dropped.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // A close while a run is on cancels the run, keeping its points, and closes the window once
    // the run has unwound.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Sizes and places the window so that its frame, once the window manager has added one,
    // has kFrameGeometry, or as much of it as the screen's available area allows.
    void fitFrame();
    // The progress hook of a run from the window: the dialog of a long run, and a stop when the
    // user cancels or the window is closing.
    model::ProgressHook progressHook(LongRunMonitor& monitor);
    // Makes a session's runs as a click makes one: busy meanwhile, and closed afterwards if a
    // close came in.
    bool runBusy(const RunActions::Body& body);

    std::unique_ptr<Ui::TForm1> ui_;
    TLineSeries* Series1;
    TLineSeries* Series2;
    TLineSeries* Series3;
    TLineSeries* Series4;
    TLineSeries* Series5;
    RunActions* runs_;
    int progressDelayMs_;
    QString sessionAtShow_;
    bool busy_ = false;         // Button1Click or a session's runs are on the stack
    bool closePending_ = false; // a close arrived while it was
    bool shown_ = false;
    // The window manager adds its frame some time after the window is mapped, and Qt learns of
    // it later still; until then each move, resize and tick of this timer looks again.
    QTimer frameWatch_;
    QElapsedTimer sinceShown_;
};

extern TForm1* Form1;
