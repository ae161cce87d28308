// A click with the start-up texts, from the click to the three charts drawn, in a fresh window.

#include "TApplication.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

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
        if (form->findChild<TChart*>("Chart1")->series(0)->count() != 80)
            state.SkipWithError("the run did not fill the total series");
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickToDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
