// What saving costs with a full series of 10,000,000 points: the CSV export (formatting and
// writing, into a sink that only counts) and each picture format.
#include "ChartExporter.h"
#include "CsvExport.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Takes everything and keeps only the count, so that the export's own work is measured.
class CountingSink : public QIODevice {
public:
    qint64 bytes = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        bytes += length;
        return length;
    }
};

std::unique_ptr<TChart> fullChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(400, 250);
    auto* series = new TLineSeries(chart.get(), "Series4", clRed);
    std::vector<model::RunPoint> block(1 << 16);
    double x = 0;
    while (series->count() < TLineSeries::kMaxPoints) {
        const std::size_t n = std::min(block.size(), TLineSeries::kMaxPoints - series->count());
        for (std::size_t i = 0; i < n; ++i, ++x)
            block[i] = {x + 1, 200 * std::exp(-x / 4e6) + 1.0 / 3};
        series->addPoints(std::span(block).first(n), clRed);
    }
    chart->show();
    chart->replot(QCustomPlot::rpImmediateRefresh);
    return chart;
}

void BM_ExportCsv10M(benchmark::State& state) {
    const auto chart = fullChart();
    qint64 bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        sink.open(QIODevice::WriteOnly);
        if (!chart::writeCsv(*chart, sink))
            state.SkipWithError("the export failed");
        bytes = sink.bytes;
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(TLineSeries::kMaxPoints),
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_ExportCsv10M)->Unit(benchmark::kMillisecond);

void BM_SaveImage10M(benchmark::State& state) {
    const auto chart = fullChart();
    const auto format = static_cast<ChartExporter::Format>(state.range(0));
    state.SetLabel(ChartExporter::suffix(format).toStdString());
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!ChartExporter::write(*chart, format, buffer))
            state.SkipWithError("the picture failed");
        bytes = buffer.size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveImage10M)
    ->Arg(static_cast<int>(ChartExporter::Format::Png))
    ->Arg(static_cast<int>(ChartExporter::Format::Svg))
    ->Arg(static_cast<int>(ChartExporter::Format::Pdf))
    ->Unit(benchmark::kMillisecond);

} // namespace
