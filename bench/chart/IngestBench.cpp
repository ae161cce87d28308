// Taking a run's points in, summary included, next to the chart library's graph taking the same
// points (the anchor). Both get their blocks the way a run delivers them (model::PointBuffer):
// written where the series gives room, here the series' own columns and, for the graph, the key
// and value vectors its addData takes, so that neither side copies a block on the way.
// - Ingest/<series>x<points> and IngestPeer/<series>x<points>: a phase's points made beforehand,
//   the same for both, each block read from them as the run writes it.
// - IngestRun/<series>x<points> and IngestRunPeer/<series>x<points>: the model itself, one run a
//   series whose soluble phase takes <points> steps, into a series or a graph; IngestRunAlone is
//   the same run into a series that keeps nothing, the share of the model in both.
#include "IngestBench.h"

#include "PerformRun.h"
#include "PointBuffer.h"
#include "SummarySeries.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <array>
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

const std::vector<std::vector<model::RunPoint>>& phases(int series, std::size_t n) {
    static std::vector<std::vector<model::RunPoint>> kept;
    static std::pair<int, std::size_t> keptFor;
    if (kept.empty() || keptFor != std::pair{series, n}) {
        kept.clear();
        for (int s = 0; s < series; ++s)
            kept.push_back(phasePoints(n, s));
        keptFor = {series, n};
    }
    return kept;
}

// Hands the points to the series as a run hands a phase's: block by block through the run's
// buffer, each point written where the series gives room.
void deliverAsARun(model::ResultSeries& series, const std::vector<model::RunPoint>& points) {
    model::PointBuffer out(series, clBlue);
    for (std::size_t i = 0; i < points.size(); i += kBlock) {
        const std::size_t count = std::min(kBlock, points.size() - i);
        out.open();
        for (std::size_t k = 0; k < count; ++k)
            out.put(k, points[i + k]);
        out.deliver(count);
    }
}

// The library's graph as a run's series: room in the key and value vectors that addData takes,
// which then copies them into the graph's points as it does any data it is given.
class GraphSeries : public model::ResultSeries {
public:
    explicit GraphSeries(QCPGraph& graph) : graph_(graph), keys_(kBlock), values_(kBlock) {}

    std::size_t addPoint(double x, double y, std::string_view, TColor) override {
        graph_.addData(x, y);
        return static_cast<std::size_t>(graph_.data()->size()) - 1;
    }
    model::PointRoom room(std::size_t count) override {
        keys_.resize(static_cast<qsizetype>(count));
        values_.resize(static_cast<qsizetype>(count));
        return {keys_.data(), values_.data(), count};
    }
    void addWritten(std::size_t count, TColor) override {
        keys_.resize(static_cast<qsizetype>(count));
        values_.resize(static_cast<qsizetype>(count));
        graph_.addData(keys_, values_, true);
    }

private:
    QCPGraph& graph_;
    QVector<double> keys_;
    QVector<double> values_;
};

// Texts whose soluble phase takes n steps (D = n + 1, t = 0, the load never moving); the total
// phase then ends the run with an error at its first step.
std::array<std::string, 5> longRun(std::size_t n) {
    return {"300", "100", std::to_string(n + 1), "5", "0"};
}

// Runs the long run into `soluble`, its other phases into series that keep nothing.
void performLongRun(std::size_t n, model::ResultSeries& soluble) {
    model::SummarySeries suspended;
    model::SummarySeries total;
    benchmark::DoNotOptimize(model::performRun(1, longRun(n), soluble, suspended, total));
}

// The points of the long run, as a series that keeps every point gets them.
const std::vector<model::RunPoint>& longRunPoints(std::size_t n) {
    struct Keeper : model::ResultSeries {
        std::vector<model::RunPoint> points;
        std::size_t addPoint(double x, double y, std::string_view, TColor) override {
            points.push_back({x, y});
            return points.size() - 1;
        }
    };
    static Keeper kept;
    if (kept.points.size() != n) {
        kept.points.clear();
        performLongRun(n, kept);
    }
    return kept.points;
}

// How each kind of benchmark fills series s of its n points.
enum class Source { Phases, Model };

const std::vector<model::RunPoint>& expected(Source source, int series, std::size_t n, int s) {
    return source == Source::Phases ? phases(series, n)[static_cast<std::size_t>(s)]
                                    : longRunPoints(n);
}

void fill(Source source, model::ResultSeries& into, int series, std::size_t n, int s) {
    if (source == Source::Phases)
        deliverAsARun(into, phases(series, n)[static_cast<std::size_t>(s)]);
    else
        performLongRun(n, into);
}

void ingest(benchmark::State& state, Source source, int series, std::size_t n) {
    for (int s = 0; s < series; ++s)
        (void)expected(source, series, n, s);
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<TChart>();
        std::vector<TLineSeries*> lines;
        for (int s = 0; s < series; ++s)
            lines.push_back(new TLineSeries(chart.get(), QStringLiteral("Series1"), clRed));
        state.ResumeTiming();

        for (int s = 0; s < series; ++s)
            fill(source, *lines[static_cast<std::size_t>(s)], series, n, s);
        benchmark::DoNotOptimize(lines.back()->data().list().summary);

        state.PauseTiming();
        if (!checked) {
            for (int s = 0; s < series; ++s) {
                const auto& points = expected(source, series, n, s);
                const TLineSeries& line = *lines[static_cast<std::size_t>(s)];
                bool same = line.count() == points.size() && line.data().settled() &&
                            line.data().list().summary->size() == points.size();
                const chart::SeriesPoints list = line.data().list();
                for (std::size_t i = 0; same && i < points.size(); ++i)
                    same = list.x[i] == points[i].x && list.y[i] == points[i].y;
                if (!same) {
                    state.SkipWithError("the series does not hold the run's points");
                    break;
                }
            }
            checked = true;
        }
        chart.reset();
        state.ResumeTiming();
    }
    state.counters["points_per_s"] = benchmark::Counter(
        static_cast<double>(n) * series, benchmark::Counter::kIsIterationInvariantRate);
}

void ingestPeer(benchmark::State& state, Source source, int series, std::size_t n) {
    for (int s = 0; s < series; ++s)
        (void)expected(source, series, n, s);
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto plot = std::make_unique<QCustomPlot>();
        std::vector<std::unique_ptr<GraphSeries>> graphs;
        for (int s = 0; s < series; ++s)
            graphs.push_back(std::make_unique<GraphSeries>(*plot->addGraph()));
        state.ResumeTiming();

        for (int s = 0; s < series; ++s)
            fill(source, *graphs[static_cast<std::size_t>(s)], series, n, s);
        benchmark::DoNotOptimize(plot->graph(series - 1)->data()->size());

        state.PauseTiming();
        // The graph holds exactly the points the series take.
        if (!checked) {
            for (int s = 0; s < series; ++s) {
                const auto& points = expected(source, series, n, s);
                const auto& data = *plot->graph(s)->data();
                bool same = static_cast<std::size_t>(data.size()) == points.size();
                for (std::size_t i = 0; same && i < points.size(); ++i) {
                    const auto p = data.at(static_cast<int>(i));
                    same = p->key == points[i].x && p->value == points[i].y;
                }
                if (!same) {
                    state.SkipWithError("the graph does not hold the run's points");
                    break;
                }
            }
            checked = true;
        }
        graphs.clear();
        plot.reset();
        state.ResumeTiming();
    }
    state.counters["points_per_s"] = benchmark::Counter(
        static_cast<double>(n) * series, benchmark::Counter::kIsIterationInvariantRate);
}

// The model's own share: the same runs into series that keep only a count.
void ingestRunAlone(benchmark::State& state, int series, std::size_t n) {
    for (auto _ : state) {
        for (int s = 0; s < series; ++s) {
            model::SummarySeries soluble;
            performLongRun(n, soluble);
            if (soluble.count() != n) {
                state.SkipWithError("the run did not take its steps");
                return;
            }
        }
    }
}

} // namespace

void registerIngestBenchmarks() {
    for (const auto& [series, n] :
         {std::pair{1, std::size_t{10'000'000}}, std::pair{3, std::size_t{10'000'000}},
          std::pair{1, std::size_t{1'000'000}}}) {
        const std::string suffix = "/" + std::to_string(series) + "x" + std::to_string(n);
        const auto add = [&](const std::string& name, auto body) {
            benchmark::RegisterBenchmark((name + suffix).c_str(), body)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        };
        add("Ingest",
            [series, n](benchmark::State& state) { ingest(state, Source::Phases, series, n); });
        add("IngestPeer",
            [series, n](benchmark::State& state) { ingestPeer(state, Source::Phases, series, n); });
        if (n < 10'000'000)
            continue;
        add("IngestRun",
            [series, n](benchmark::State& state) { ingest(state, Source::Model, series, n); });
        add("IngestRunPeer",
            [series, n](benchmark::State& state) { ingestPeer(state, Source::Model, series, n); });
        add("IngestRunAlone",
            [series, n](benchmark::State& state) { ingestRunAlone(state, series, n); });
    }
}
