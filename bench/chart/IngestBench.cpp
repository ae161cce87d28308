// Taking a run's points in: Ingest/<series>x<points> hands blocks of a run's size to fresh
// series, summary included, and IngestPeer/<series>x<points> gives the same points to the chart
// library's graph (addData of sorted blocks), the anchor the series are measured against.
#include "PointBuffer.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = model::PointBuffer::kCapacity;

// A phase's points: steps 1, 2, … and a declining load with some noise.
std::vector<model::RunPoint> phasePoints(std::size_t n, int phase) {
    std::vector<model::RunPoint> points(n);
    std::uint64_t state = 4242 + 31 * static_cast<std::uint64_t>(phase);
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double noise = static_cast<double>(state >> 40) / static_cast<double>(1u << 24);
        const double x = static_cast<double>(i + 1);
        points[i] = {x, 300 * std::exp(-x / static_cast<double>(n)) + noise};
    }
    return points;
}

struct Phases {
    std::vector<std::vector<model::RunPoint>> points;
    // The same blocks as the library's graph takes them: keys and values apart.
    std::vector<std::vector<QVector<double>>> keys;
    std::vector<std::vector<QVector<double>>> values;

    Phases(int series, std::size_t n) {
        for (int s = 0; s < series; ++s) {
            points.push_back(phasePoints(n, s));
            keys.emplace_back();
            values.emplace_back();
            for (std::size_t i = 0; i < n; i += kBlock) {
                QVector<double> k;
                QVector<double> v;
                for (std::size_t j = i; j < std::min(n, i + kBlock); ++j) {
                    k.append(points.back()[j].x);
                    v.append(points.back()[j].y);
                }
                keys.back().push_back(std::move(k));
                values.back().push_back(std::move(v));
            }
        }
    }
};

const Phases& phases(int series, std::size_t n) {
    static std::unique_ptr<Phases> kept;
    static std::pair<int, std::size_t> keptFor;
    if (!kept || keptFor != std::pair{series, n}) {
        kept.reset();
        kept = std::make_unique<Phases>(series, n);
        keptFor = {series, n};
    }
    return *kept;
}

void ingest(benchmark::State& state, int series, std::size_t n) {
    const Phases& in = phases(series, n);
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<TChart>();
        std::vector<TLineSeries*> lines;
        for (int s = 0; s < series; ++s)
            lines.push_back(new TLineSeries(chart.get(), QStringLiteral("Series1"), clRed));
        state.ResumeTiming();

        for (int s = 0; s < series; ++s) {
            const auto& points = in.points[static_cast<std::size_t>(s)];
            for (std::size_t i = 0; i < n; i += kBlock)
                lines[static_cast<std::size_t>(s)]->addPoints(
                    std::span(points).subspan(i, std::min(kBlock, n - i)), clBlue);
        }
        benchmark::DoNotOptimize(lines.back()->data().list().summary);

        state.PauseTiming();
        if (!checked) {
            for (int s = 0; s < series; ++s) {
                const auto& points = in.points[static_cast<std::size_t>(s)];
                const TLineSeries& line = *lines[static_cast<std::size_t>(s)];
                if (line.count() != n || line.data().list().summary->size() != n ||
                    line.xValue(n / 2) != points[n / 2].x || line.yValue(n - 1) != points.back().y)
                    state.SkipWithError("the series does not hold the run's points");
            }
            checked = true;
        }
        chart.reset();
        state.ResumeTiming();
    }
    state.counters["points_per_s"] = benchmark::Counter(
        static_cast<double>(n) * series, benchmark::Counter::kIsIterationInvariantRate);
}

void ingestPeer(benchmark::State& state, int series, std::size_t n) {
    const Phases& in = phases(series, n);
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto plot = std::make_unique<QCustomPlot>();
        std::vector<QCPGraph*> graphs;
        for (int s = 0; s < series; ++s)
            graphs.push_back(plot->addGraph());
        state.ResumeTiming();

        for (int s = 0; s < series; ++s) {
            const auto k = static_cast<std::size_t>(s);
            for (std::size_t b = 0; b < in.keys[k].size(); ++b)
                graphs[k]->addData(in.keys[k][b], in.values[k][b], true);
        }
        benchmark::DoNotOptimize(graphs.back()->data()->size());

        state.PauseTiming();
        // The graph holds exactly the points the series take.
        if (!checked) {
            for (int s = 0; s < series; ++s) {
                const auto& points = in.points[static_cast<std::size_t>(s)];
                const auto& data = *graphs[static_cast<std::size_t>(s)]->data();
                const auto mid = data.at(static_cast<int>(n / 2));
                if (static_cast<std::size_t>(data.size()) != n || mid->key != points[n / 2].x ||
                    mid->value != points[n / 2].y)
                    state.SkipWithError("the graph does not hold the run's points");
            }
            checked = true;
        }
        plot.reset();
        state.ResumeTiming();
    }
    state.counters["points_per_s"] = benchmark::Counter(
        static_cast<double>(n) * series, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

void registerIngestBenchmarks() {
    for (const auto& [series, n] :
         {std::pair{1, std::size_t{10'000'000}}, std::pair{3, std::size_t{10'000'000}},
          std::pair{1, std::size_t{1'000'000}}}) {
        const std::string suffix = "/" + std::to_string(series) + "x" + std::to_string(n);
        benchmark::RegisterBenchmark(
            ("Ingest" + suffix).c_str(),
            [series, n](benchmark::State& state) { ingest(state, series, n); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(
            ("IngestPeer" + suffix).c_str(),
            [series, n](benchmark::State& state) { ingestPeer(state, series, n); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
}
