// The read-out of a point with its run, as the window shows it (the run's number from the series,
// its texts from the window's run log), next to the same read-out without the run on the same
// charts: ReadOut/run/... and ReadOut/plain/... over three charts of 10,000,000 points each made
// by 1,000 runs.
#include "RunReadOutBench.h"

#include "NearestPoint.h"
#include "PointBuffer.h"
#include "RunActions.h"
#include "RunLog.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QHelpEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kRuns = 1'000;
// Each run adds kRunPoints points to every chart, its first step `start` past the previous run's:
// with a start of kRunPoints each run has steps of its own; with a tenth of that the points of
// ten runs interleave at every step, a saw-tooth as the window draws runs that share steps,
// while a run lands among only the last runs' points, so that making the charts does not merge
// ten million points a thousand times over.
constexpr std::size_t kRunPoints = 10'000;
constexpr std::array<std::size_t, 2> kRunStarts{kRunPoints, kRunPoints / 10};
constexpr int kWidth = 870;
constexpr int kHeight = 640;

// The load of point k of run r (from 1) in chart c: a declining curve, higher or lower for each
// of the runs that share a step.
double load(std::size_t r, std::size_t k, std::size_t c) {
    return 300.0 / static_cast<double>(1 + c) *
               std::exp(-static_cast<double>(k) / static_cast<double>(kRunPoints)) *
               (0.5 + static_cast<double>(r % 37) / 37.0) +
           static_cast<double>(k % 7) * 0.01;
}

double step(std::size_t start, std::size_t r, std::size_t k) {
    return static_cast<double>((r - 1) * start + k + 1);
}

// The run that added the point at (x, y) of chart c, worked out from the loads each run gives
// its steps; 0 when none did.
std::uint64_t runOf(std::size_t start, double x, double y, std::size_t c) {
    const auto s = static_cast<std::size_t>(x) - 1;
    for (std::size_t r = s / start + 1; r >= 1 && (r - 1) * start + kRunPoints > s; --r) {
        const double expected = load(r, s - (r - 1) * start, c);
        if (r <= kRuns && std::memcmp(&expected, &y, sizeof y) == 0)
            return r;
    }
    return 0;
}

// Three charts as the window holds them, filled run by run, and the window's run log and
// read-out of runs.
struct RunCharts {
    std::size_t start;
    QWidget window;
    std::array<std::unique_ptr<TChart>, 3> charts;
    RunActions* runs;

    explicit RunCharts(std::size_t runStart) : start(runStart) {
        for (auto& chart : charts) {
            chart = std::make_unique<TChart>();
            chart->setCaption(QStringLiteral("Общее"));
            new TLineSeries(chart.get(), QStringLiteral("Series1"), clRed);
        }
        runs = new RunActions(&window, {charts[0].get(), charts[1].get(), charts[2].get()},
                              [](const RunActions::Body&) { return false; });
        std::vector<model::RunPoint> block;
        block.reserve(model::PointBuffer::kCapacity);
        for (std::size_t r = 1; r <= kRuns; ++r) {
            model::RunRecord record;
            record.number = r;
            record.texts = {"300", "100", std::to_string(20 + r % 180), std::to_string(2 + r % 9),
                            "10"};
            for (std::size_t c = 0; c < charts.size(); ++c) {
                TLineSeries& series = *charts[c]->series(0);
                series.startRun(r);
                for (std::size_t k = 0; k < kRunPoints; k += block.size()) {
                    block.clear();
                    for (std::size_t i = k;
                         i < std::min(kRunPoints, k + model::PointBuffer::kCapacity); ++i)
                        block.push_back({step(start, r, i), load(r, i, c)});
                    series.addPoints(block, clBlue);
                }
                record.points[c] = kRunPoints;
            }
            runs->log().append(std::move(record));
        }
        for (auto& chart : charts) {
            chart->resize(kWidth, kHeight);
            chart->show();
            (void)QTest::qWaitForWindowExposed(chart.get());
            chart->replot(QCustomPlot::rpImmediateRefresh);
        }
    }

    // Two pixels below a point that moves with every step, in the chart the steps cycle through.
    std::pair<TChart*, QPoint> hover(int at) const {
        TChart& chart = *charts[static_cast<std::size_t>(at) % charts.size()];
        const TLineSeries& series = *chart.series(0);
        const std::size_t i = (static_cast<std::size_t>(at) * 7'919'093u) % series.count();
        const QPointF pixel = chart.mapping().pixel(series.xValue(i), series.yValue(i));
        return {&chart, pixel.toPoint() + QPoint(0, 2)};
    }
};

std::unique_ptr<RunCharts> kept;

RunCharts& runCharts(std::size_t start) {
    if (!kept || kept->start != start) {
        kept.reset();
        kept = std::make_unique<RunCharts>(start);
    }
    return *kept;
}

// Checks once what both read-outs say of the same points: the read-out with the run is the one
// without it with " · " and the window's line of the run the points' loads say added the point.
bool readOutsAgree(RunCharts& c, std::string& why) {
    for (int at = 0; at < 300; ++at) {
        const auto [chart, pos] = c.hover(at);
        const TChart::RunText runText = chart->runText();
        const QString withRun = chart->toolTipAt(pos);
        chart->setRunText({});
        const QString plain = chart->toolTipAt(pos);
        chart->setRunText(runText);
        const auto hit = chart::nearest_point::near(chart->series(0)->data().list(),
                                                    chart->mapping(), QPointF(pos), 6);
        if (!hit || plain.isEmpty()) {
            why = "no point read out at a point";
            return false;
        }
        const TLineSeries& series = *chart->series(0);
        const std::uint64_t run =
            runOf(c.start, series.xValue(hit->index), series.yValue(hit->index),
                  static_cast<std::size_t>(at) % c.charts.size());
        const model::RunRecord* record = c.runs->log().find(run);
        if (record == nullptr) {
            why = "a point no run added";
            return false;
        }
        const QString line = QStringLiteral("run %1: N %2, C %3, D %4, ph %5, t %6")
                                 .arg(run)
                                 .arg(QString::fromStdString(record->texts[0]),
                                      QString::fromStdString(record->texts[1]),
                                      QString::fromStdString(record->texts[2]),
                                      QString::fromStdString(record->texts[3]),
                                      QString::fromStdString(record->texts[4]));
        const qsizetype end = plain.indexOf(QLatin1Char('\n'));
        QString expected = plain;
        expected.insert(end, QStringLiteral(" · ") + line);
        if (withRun != expected) {
            why = "read-outs differ: " + withRun.toStdString() + " | " + expected.toStdString();
            return false;
        }
    }
    return true;
}

void readOut(benchmark::State& state, std::size_t start, bool withRun) {
    RunCharts& c = runCharts(start);
    std::string why;
    if (!readOutsAgree(c, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::array<TChart::RunText, 3> runTexts;
    for (std::size_t k = 0; k < c.charts.size(); ++k) {
        runTexts[k] = c.charts[k]->runText();
        if (!withRun)
            c.charts[k]->setRunText({});
    }
    std::vector<double> ms;
    int at = 0;
    for (auto _ : state) {
        const auto [chart, pos] = c.hover(at++);
        const auto t0 = Clock::now();
        QHelpEvent help(QEvent::ToolTip, pos, chart->mapToGlobal(pos));
        const QString shown = chart->toolTipAt(help.pos());
        benchmark::DoNotOptimize(shown);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        ms.push_back(1e3 * seconds);
    }
    for (std::size_t k = 0; k < c.charts.size(); ++k)
        c.charts[k]->setRunText(runTexts[k]);
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
}

} // namespace

void registerRunReadOutBenchmarks() {
    for (const std::size_t start : kRunStarts)
        for (const bool withRun : {true, false}) {
            const std::string name = std::string("ReadOut/") + (withRun ? "run" : "plain") +
                                     "/3x10000000/1000runs/" +
                                     (start == kRunPoints ? "apart" : "10perstep") + "/" +
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [start, withRun](benchmark::State& state) { readOut(state, start, withRun); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
}

void releaseRunReadOutCharts() {
    kept.reset();
}
