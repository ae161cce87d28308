// Speed and memory of the chart layer: redrawing a chart of 10,000,000 points, merging a second
// run into a series, and the memory a stored point costs.
#include "IngestBench.h"
#include "InteractionBench.h"
#include "PointBuffer.h"
#include "ResidentBytes.h"
#include "RunReadOutBench.h"
#include "SeriesPlottable.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kBlock = model::PointBuffer::kCapacity;

// A declining load with some noise, like a long phase, so that every pixel column has a spread.
std::vector<model::RunPoint> runCurve(std::size_t n) {
    std::vector<model::RunPoint> points(n);
    std::uint64_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double noise = static_cast<double>(state >> 40) / static_cast<double>(1u << 24);
        const double x = static_cast<double>(i + 1);
        points[i] = {x, 300 * std::exp(-x / static_cast<double>(n)) + 5 * noise};
    }
    return points;
}

// Hands the points over the way a run does: in blocks of the run's buffer.
void addAsARun(TLineSeries& series, const std::vector<model::RunPoint>& points, TColor colour) {
    for (std::size_t i = 0; i < points.size(); i += kBlock)
        series.addPoints(std::span(points).subspan(i, std::min(kBlock, points.size() - i)), colour);
}

struct BigChart {
    TChart chart;
    TLineSeries* series;
    explicit BigChart(std::size_t n) : series(new TLineSeries(&chart, "Series1", clRed)) {
        chart.resize(400, 250);
        addAsARun(*series, runCurve(n), clBlue);
        chart.show();
        chart.replot(QCustomPlot::rpImmediateRefresh);
    }
};

// Everything a full series costs, the chart library's share included, read from the process.
void BM_MemoryPerPoint(benchmark::State& state) {
    const std::size_t n = TLineSeries::kMaxPoints;
    for (auto _ : state) {
        const std::size_t before = residentBytes();
        {
            auto curve = runCurve(n);
            (void)curve;
        }
        const std::size_t base = residentBytes();
        auto big = std::make_unique<BigChart>(n);
        const std::size_t after = residentBytes();
        state.counters["resident_bytes_per_point"] =
            static_cast<double>(after - std::min(after, base)) / static_cast<double>(n);
        state.counters["stored_bytes_per_point"] =
            static_cast<double>(big->series->data().memoryBytes()) / static_cast<double>(n);
        benchmark::DoNotOptimize(before);
    }
}
BENCHMARK(BM_MemoryPerPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

// A redraw of an unchanged chart of 10,000,000 points, as when the window repaints.
void BM_Redraw10M(benchmark::State& state) {
    BigChart big(TLineSeries::kMaxPoints);
    for (auto _ : state)
        big.chart.replot(QCustomPlot::rpImmediateRefresh);
    state.counters["drawn_points"] =
        static_cast<double>(big.chart.plottable(0).drawnPoints().size());
}
BENCHMARK(BM_Redraw10M)->Unit(benchmark::kMillisecond);

// A redraw after a new point: the axes move and the pixel columns are reduced afresh.
void BM_Redraw10MAfterNewPoint(benchmark::State& state) {
    BigChart big(TLineSeries::kMaxPoints - 100'000);
    double x = big.series->xValue(big.series->count() - 1);
    for (auto _ : state) {
        big.series->addPoint(++x, 100, {}, clBlue);
        big.chart.replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_Redraw10MAfterNewPoint)->Unit(benchmark::kMillisecond);

// For comparison: the chart library's own graph holding the same points.
void BM_Redraw10MLibraryGraph(benchmark::State& state) {
    QCustomPlot plot;
    plot.resize(400, 250);
    QCPGraph* graph = plot.addGraph();
    const auto curve = runCurve(TLineSeries::kMaxPoints);
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(curve.size()));
    for (const auto& p : curve)
        data.append(QCPGraphData(p.x, p.y));
    graph->data()->set(data, true);
    graph->setAdaptiveSampling(true);
    plot.rescaleAxes();
    plot.show();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state)
        plot.replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_Redraw10MLibraryGraph)->Unit(benchmark::kMillisecond);

// A first run of n points into an empty series, then a second run of n into it, which
// interleaves every point; the merge must keep the second within twice the first.
void BM_SecondRunInterleaves(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const auto curve = runCurve(n);
    double first = 0;
    double second = 0;
    for (auto _ : state) {
        TChart chart;
        auto* series = new TLineSeries(&chart, "Series1", clRed);
        const auto t0 = Clock::now();
        addAsARun(*series, curve, clBlue);
        benchmark::DoNotOptimize(series->xValue(series->count() - 1));
        const auto t1 = Clock::now();
        addAsARun(*series, curve, clBlue);
        benchmark::DoNotOptimize(series->xValue(series->count() - 1));
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        first += a;
        second += b;
        state.SetIterationTime(b);
    }
    state.counters["first_run_ms"] = 1e3 * first / static_cast<double>(state.iterations());
    state.counters["second_run_ms"] = 1e3 * second / static_cast<double>(state.iterations());
    state.counters["second_over_first"] = second / first;
}
BENCHMARK(BM_SecondRunInterleaves)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerIngestBenchmarks();
    registerInteractionBenchmarks();
    registerRunReadOutBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    releaseInteractionCharts();
    releaseRunReadOutCharts();
    benchmark::Shutdown();
    return 0;
}
