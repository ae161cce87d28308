// The cost of clicks in the real window: with the start-up texts, and with texts whose phase 1
// makes 10,000,000 points (BM_ClickToDrawn/10000000), from the click to the three charts drawn;
// the start-up texts into charts of 5,000,000 points a series (BM_ClickInto/5000000); and with
// inputs whose runs only the chart's point budget ends, time and memory; and a session of the
// start-up texts run 100 times opened, from the call that opens the file to the charts painted.

#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

void BM_ClickToDrawn(benchmark::State& state) {
    // D = n + 1 and t = 0: phase 1 takes n steps, the load never moving.
    const std::string d = std::to_string(state.range(0) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        if (state.range(0) > 0) {
            form->findChild<QLineEdit*>("Edit3")->setText(QString::fromStdString(d));
            form->findChild<QLineEdit*>("Edit5")->setText("0");
        }
        QCoreApplication::processEvents();
        auto* button = form->findChild<QPushButton*>("Button1");
        state.ResumeTiming();

        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents(); // the charts' queued redraws
        form->repaint();

        state.PauseTiming();
        // Every chart drawn; the start-up texts fill all three, the long phase its own.
        std::size_t points = 0;
        bool drawn = true;
        bool filled = true;
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            const TChart* chart = form->findChild<TChart*>(name);
            points += chart->series(0)->count();
            filled &= chart->series(0)->count() > 0;
            drawn &= chart->replotTime() > 0;
        }
        form.reset();
        if (!drawn ||
            (state.range(0) == 0 ? !filled : points < static_cast<std::size_t>(state.range(0)))) {
            state.SkipWithError("the charts were not filled and drawn");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickToDrawn)->Arg(0)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click of the start-up texts into charts whose series already hold n points each (steps 1 to
// n, as a long run leaves them): the run's points land among them, and the frame merges them in.
void BM_ClickInto(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<model::RunPoint> block(4096);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>();
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            TLineSeries& series = *form->findChild<TChart*>(name)->series(0);
            for (std::size_t i = 0; i < n; i += block.size()) {
                const std::size_t count = std::min(block.size(), n - i);
                for (std::size_t k = 0; k < count; ++k)
                    block[k] = {static_cast<double>(i + k + 1),
                                100.0 - 1e-6 * static_cast<double>(i + k)};
                series.addPoints(std::span(block).first(count), clRed);
            }
        }
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        QCoreApplication::processEvents();
        auto* button = form->findChild<QPushButton*>("Button1");
        state.ResumeTiming();

        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        form->repaint();

        state.PauseTiming();
        bool merged = true;
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            const TLineSeries& series = *form->findChild<TChart*>(name)->series(0);
            merged &= series.count() > n && series.data().settled();
        }
        form.reset();
        if (!merged) {
            state.SkipWithError("the run's points were not merged in");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickInto)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every point of the three result series, its run beside it, as bytes: equal only if bit for bit.
std::vector<std::string> resultPoints(const TForm1& form) {
    std::vector<std::string> all;
    for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
        const TLineSeries& series = *form.findChild<TChart*>(name)->series(0);
        std::string bytes;
        for (std::size_t i = 0; i < series.count(); ++i) {
            const double xy[] = {series.xValue(i), series.yValue(i)};
            const std::uint64_t run = series.run(i);
            bytes.append(reinterpret_cast<const char*>(xy), sizeof xy);
            bytes.append(reinterpret_cast<const char*>(&run), sizeof run);
        }
        all.push_back(std::move(bytes));
    }
    return all;
}

// Counts the paint events of the three charts, so that the time runs until each has painted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const TForm1& form) {
        for (const char* name : {"Chart1", "Chart2", "Chart3"})
            form.findChild<TChart*>(name)->installEventFilter(this);
    }
    int chartsPainted() const { return static_cast<int>(painted_.size()); }
    void reset() { painted_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_.insert(watched);
        return false;
    }

private:
    std::set<QObject*> painted_;
};

// A session of the start-up texts run 100 times, saved by the window after 100 clicks, opened in
// a fresh window: from the call that opens the file to all three charts painted. The first
// iteration checks that the window then holds the 100 runs and the points of the 100 clicks.
void BM_OpenSession(benchmark::State& state) {
    constexpr int kRuns = 100;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hundred.ctm"));
    std::vector<std::string> clicked;
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        auto* button = form->findChild<QPushButton*>("Button1");
        for (int k = 0; k < kRuns; ++k)
            QTest::mouseClick(button, Qt::LeftButton);
        if (form->runLog().size() != kRuns || !form->runs().saveSessionTo(file)) {
            state.SkipWithError("the session of 100 clicks was not saved");
            return;
        }
        clicked = resultPoints(*form);
    }
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        QCoreApplication::processEvents();
        PaintCounter painted(*form);
        state.ResumeTiming();

        const bool opened = form->runs().openSessionFile(file);
        // Paints while the runs were made showed them in part.
        painted.reset();
        while (painted.chartsPainted() < 3) {
            QCoreApplication::processEvents(); // the charts' queued redraws
            form->repaint();
        }

        state.PauseTiming();
        if (!opened) {
            state.SkipWithError("the session was not opened");
            break;
        }
        if (!checked) {
            if (form->runLog().size() != kRuns || resultPoints(*form) != clicked) {
                state.SkipWithError("the session did not bring back the 100 clicks' runs");
                break;
            }
            checked = true;
        }
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSession)->Unit(benchmark::kMillisecond)->UseRealTime();

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) /
           (1024.0 * 1024.0);
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Inputs {
    const char* n;
    const char* c;
    const char* d;
    const char* ph;
    const char* t;
};

// Clicks that fill each of the three series up to the budget in turn (phase 3 with a negative t,
// phase 2 with the largest ph and t = 0 behind a phase 1 that D = 1 skips, phase 1 with the
// largest D and t = 0), then a click into the full charts with the largest D and ph and t = -1,
// and one with the start-up texts. Every run but the fourth ends with the budget's error box, which
// the benchmark closes.
void BM_BudgetRuns(benchmark::State& state) {
    const std::array<Inputs, 5> clicks{{
        {"300", "100", "90", "5", "-10"},
        {"300", "100", "1", "2147483647", "0"},
        {"300", "100", "2147483647", "2147483647", "0"},
        {"300", "100", "2147483647", "2147483647", "-1"},
        {"300", "100", "90", "5", "10"},
    }};
    std::size_t stored = 0;
    double resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        auto* button = form->findChild<QPushButton*>("Button1");
        state.ResumeTiming();

        for (const Inputs& in : clicks) {
            form->findChild<QLineEdit*>("Edit1")->setText(in.n);
            form->findChild<QLineEdit*>("Edit2")->setText(in.c);
            form->findChild<QLineEdit*>("Edit3")->setText(in.d);
            form->findChild<QLineEdit*>("Edit4")->setText(in.ph);
            form->findChild<QLineEdit*>("Edit5")->setText(in.t);
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        form->repaint();

        state.PauseTiming();
        stored = 0;
        for (const char* name : {"Chart1", "Chart2", "Chart3"})
            stored += form->findChild<TChart*>(name)->series(0)->count();
        resident = residentMiB();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(stored);
    // The process at its peak, against the window holding its three full series.
    state.counters["peak_MiB"] = peakResidentMiB();
    state.counters["resident_MiB"] = resident;
    state.counters["peak_over_resident"] = peakResidentMiB() / resident;
}
BENCHMARK(BM_BudgetRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    // Runs stopped by the point budget end in the error box; close each one as it opens.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
