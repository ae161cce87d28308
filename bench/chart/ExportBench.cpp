// What saving costs with a full series of 10,000,000 points: the CSV export (formatting and
// writing, into a sink that only counts), Export/csv/10000000 into a file through the program's
// writer next to ExportBare/csv/10000000, a bare loop of to_chars and write(2) making the same
// bytes in the same folder, and each picture format.
#include "ChartExporter.h"
#include "CsvExport.h"
#include "SafeFileWriter.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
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

// What the window's thread does before an export goes to its worker: the copy of the points.
void BM_ExportSnapshot10M(benchmark::State& state) {
    const auto chart = fullChart();
    for (auto _ : state) {
        const chart::CsvSnapshot snapshot = chart::snapshotCsv(*chart);
        benchmark::DoNotOptimize(snapshot.series.front().y.back());
    }
}
BENCHMARK(BM_ExportSnapshot10M)->Name("ExportSnapshot/10000000")->Unit(benchmark::kMillisecond);

// Files go beside the benchmark's working folder, on its filesystem, and are removed after.
QTemporaryDir& exportFolder() {
    static QTemporaryDir folder(QDir::current().filePath(QStringLiteral("export-bench-XXXXXX")));
    return folder;
}

QByteArray digestOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The export as the window makes it: the CSV formatted into the writer, which puts the file in
// place (synced) when complete.
void BM_ExportCsvFile(benchmark::State& state) {
    const auto chart = fullChart();
    const QString file = exportFolder().filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        chart::SafeFileWriter out(file);
        if (!out.open(QIODevice::WriteOnly) || !chart::writeCsv(*chart, out) || !out.commit())
            state.SkipWithError("the export failed");
    }
    state.counters["bytes"] = static_cast<double>(QFile(file).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFile(file).size());
}
BENCHMARK(BM_ExportCsvFile)->Name("Export/csv/10000000")->Unit(benchmark::kMillisecond);

// The same bytes with nothing around them: to_chars into a 1 MiB buffer, write(2), fsync(2), as
// the writer syncs. Checked once to be the program's file, byte for byte.
void BM_ExportBareCsvFile(benchmark::State& state) {
    const auto chart = fullChart();
    const TLineSeries& series = *chart->series(0);
    const std::string name = series.name().toStdString();
    const chart::SeriesPoints points = series.data().list();
    const QString file = exportFolder().filePath(QStringLiteral("bare.csv"));
    const std::string path = file.toStdString();
    std::vector<char> buffer(std::size_t{1} << 20);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t used = 0;
        const auto flush = [&] {
            if (::write(fd, buffer.data(), used) != static_cast<ssize_t>(used))
                state.SkipWithError("the bare write failed");
            used = 0;
        };
        const std::string header = "series,step,load\n";
        used = static_cast<std::size_t>(std::copy(header.begin(), header.end(), buffer.data()) -
                                        buffer.data());
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (buffer.size() - used < 128)
                flush();
            char* p = buffer.data() + used;
            p = std::copy(name.begin(), name.end(), p);
            *p++ = ',';
            p = std::to_chars(p, p + 32, static_cast<long long>(points.x[i])).ptr;
            *p++ = ',';
            p = std::to_chars(p, p + 32, points.y[i]).ptr;
            *p++ = '\n';
            used = static_cast<std::size_t>(p - buffer.data());
        }
        flush();
        ::fsync(fd);
        ::close(fd);
    }
    chart::SafeFileWriter out(exportFolder().filePath(QStringLiteral("export.csv")));
    if (!out.open(QIODevice::WriteOnly) || !chart::writeCsv(*chart, out) || !out.commit() ||
        digestOf(file) != digestOf(exportFolder().filePath(QStringLiteral("export.csv"))))
        state.SkipWithError("the bare loop does not write the export's bytes");
    state.counters["bytes"] = static_cast<double>(QFile(file).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFile(file).size());
}
BENCHMARK(BM_ExportBareCsvFile)->Name("ExportBare/csv/10000000")->Unit(benchmark::kMillisecond);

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
