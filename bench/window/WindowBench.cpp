// The cost of clicks in the real window: with the start-up texts, from the click to the three
// charts drawn; and with inputs whose runs only the chart's point budget ends, time and memory.

#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {

void BM_ClickToDrawn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        QCoreApplication::processEvents();
        auto* button = form->findChild<QPushButton*>("Button1");
        state.ResumeTiming();

        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents(); // the charts' queued redraws
        form->repaint();

        state.PauseTiming();
        for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
            const TChart* chart = form->findChild<TChart*>(name);
            if (chart->series(0)->count() == 0 || chart->replotTime() <= 0)
                state.SkipWithError("a chart was not filled and drawn");
        }
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickToDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        form.reset();
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(stored);
    state.counters["peak_MiB"] = peakResidentMiB();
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
