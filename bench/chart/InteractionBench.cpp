// The time of one chart frame after a user's action, from the event to the chart's paint, on
// charts of one or three long series, next to the chart library's own graph on the same points:
// Interaction/<what>/<series>x<points>/<width>x<height>[/log] and InteractionPeer/<what>/... ,
// "log" for a logarithmic load axis; .../apart/<runs>runs with "Draw runs separately" on, the
// series made by that many runs that share their steps, as the window's runs do, and there
// Interaction/apart/..., the frame after the item is checked, Interaction/oneline/..., the frame
// after it is unchecked again, and Interaction/merge1000/..., the frame while one run more goes
// on from step 1; .../hidden1/<runs>runs the same runs drawn as the one line with run 1 hidden in
// the Runs window, and there Interaction/hide/..., the frame after its check box is cleared, and
// Interaction/show/..., the frame after it is checked again.
#include "InteractionBench.h"

#include "ColumnReduction.h"
#include "LaterRelease.h"
#include "NearestPoint.h"
#include "PointBuffer.h"
#include "ResidentBytes.h"
#include "SeriesPlottable.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QHelpEvent>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Room left in a series for the points the append benchmark adds.
constexpr std::size_t kAppendRoom = 100'000;
constexpr std::size_t kAppendStep = 1'000;

struct Config {
    int series;
    std::size_t points;
    int width;
    int height;
    // The load axis in decades, on the peer's graph too.
    bool logarithmic = false;
    // Made by this many runs and drawn with runs apart; 0 for one run of run 0, drawn as one line.
    int runs = 0;
    // The runs drawn as the one line instead, with run 1 hidden.
    bool hideFirst = false;
    bool operator==(const Config&) const = default;
};

// A declining load with noise, different for each series, so that every column has a spread.
std::vector<model::RunPoint> curve(std::size_t n, int seriesIndex) {
    std::vector<model::RunPoint> points(n);
    std::uint64_t state = 12345 + 977 * static_cast<std::uint64_t>(seriesIndex);
    const double scale = 300.0 / (1 + seriesIndex);
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double noise = static_cast<double>(state >> 40) / static_cast<double>(1u << 24);
        const double x = static_cast<double>(i + 1);
        points[i] = {x, scale * std::exp(-x / static_cast<double>(n)) + 5 * noise};
    }
    return points;
}

// The load of point k of run r (from 1) of n points in series s: a declining curve with noise,
// higher or lower for each run.
double runLoad(int r, std::size_t k, std::size_t n, int s) {
    std::uint64_t state = (static_cast<std::uint64_t>(r) << 40) ^ (k * 2654435761u) ^
                          (static_cast<std::uint64_t>(s) << 56);
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double noise = static_cast<double>(state >> 40) / static_cast<double>(1u << 24);
    return 300.0 / (1 + s) * std::exp(-static_cast<double>(k) / static_cast<double>(n)) *
               (0.5 + static_cast<double>(r % 37) / 37.0) +
           5 * noise;
}

// Run r's share of n points made by `runs` runs: the first runs take one more.
std::size_t runPoints(std::size_t n, int runs, int r) {
    const auto share = n / static_cast<std::size_t>(runs);
    return share + (static_cast<std::size_t>(r) <= n % static_cast<std::size_t>(runs) ? 1 : 0);
}

// Fills the series as the window's runs do: each run from step 1, its blocks landing among the
// points of the runs before it (merged when the next run starts, as in the window).
void fillByRuns(const std::vector<TLineSeries*>& series, std::size_t n, int runs) {
    std::vector<model::RunPoint> block;
    for (int r = 1; r <= runs; ++r) {
        const std::size_t points = runPoints(n, runs, r);
        for (std::size_t s = 0; s < series.size(); ++s) {
            series[s]->startRun(static_cast<std::uint64_t>(r));
            for (std::size_t k = 0; k < points; k += model::PointBuffer::kCapacity) {
                block.clear();
                for (std::size_t i = k; i < std::min(points, k + model::PointBuffer::kCapacity);
                     ++i)
                    block.push_back(
                        {static_cast<double>(i + 1), runLoad(r, i, points, static_cast<int>(s))});
                series[s]->addPoints(block, clBlue);
            }
        }
    }
}

// The same points twice over: in TCharts as the window holds them, and in the chart library's
// graphs, drawn without smoothing like the series.
struct Charts {
    Config config;
    TChart chart;
    std::vector<TLineSeries*> series;
    QCustomPlot peer;
    std::vector<QCPGraph*> graphs;
    // What drawing the runs apart takes in memory: the process' growth from the first frame with
    // them apart, over the frame before.
    double apartBytes = 0;
    // The runs that made the series, those added after the charts were built among them.
    int runs = 0;

    Charts(Config c, std::size_t points) : config(c), runs(c.runs) {
        for (int s = 0; s < c.series; ++s)
            series.push_back(new TLineSeries(&chart, QStringLiteral("Series%1").arg(s + 1), clRed));
        if (c.runs > 1)
            fillByRuns(series, points, c.runs);
        for (int s = 0; s < c.series; ++s) {
            TLineSeries* line = series[static_cast<std::size_t>(s)];
            QCPGraph* graph = peer.addGraph();
            graph->setAntialiased(false);
            graph->setPen(QPen(QColor(Qt::blue), 1));
            QVector<QCPGraphData> graphData;
            if (c.runs > 1) {
                const chart::SeriesData& held = line->data();
                graphData.resize(static_cast<qsizetype>(held.size()));
                for (std::size_t i = 0; i < held.size(); ++i)
                    graphData[static_cast<qsizetype>(i)] = QCPGraphData(held.x(i), held.y(i));
            } else {
                const auto data = curve(points, s);
                if (c.runs == 1)
                    line->startRun(1);
                for (std::size_t i = 0; i < data.size(); i += model::PointBuffer::kCapacity)
                    line->addPoints(
                        std::span(data).subspan(
                            i, std::min(model::PointBuffer::kCapacity, data.size() - i)),
                        clBlue);
                graphData.resize(static_cast<qsizetype>(data.size()));
                for (std::size_t i = 0; i < data.size(); ++i)
                    graphData[static_cast<qsizetype>(i)] = QCPGraphData(data[i].x, data[i].y);
            }
            graph->data()->set(graphData, true);
            graphs.push_back(graph);
        }
        peer.setSelectionTolerance(6);
        if (c.logarithmic) {
            chart.setLogarithmicLoad(true);
            peer.yAxis->setScaleType(QCPAxis::stLogarithmic);
        }
        for (QWidget* w : {static_cast<QWidget*>(&chart), static_cast<QWidget*>(&peer)}) {
            w->resize(c.width, c.height);
            w->show();
            (void)QTest::qWaitForWindowExposed(w);
        }
        QCoreApplication::processEvents();
        peer.rescaleAxes();
        frame(chart);
        if (c.hideFirst) {
            chart.setHiddenRuns({1});
            frame(chart);
        } else if (c.runs > 0) {
            const std::size_t before = residentBytes();
            chart.setRunsApart(true);
            frame(chart);
            apartBytes = static_cast<double>(residentBytes()) - static_cast<double>(before);
        }
        frame(peer);
        // The peer's plot area where the chart has its own, so that a pixel means the same in both.
        const QRect inner = chart.axisRect()->rect();
        const QRect outer = peer.axisRect()->outerRect();
        peer.axisRect()->setAutoMargins(QCP::msNone);
        peer.axisRect()->setMargins(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                             outer.right() - inner.right(),
                                             outer.bottom() - inner.bottom()));
        frame(peer);
    }

    static void frame(QCustomPlot& plot) { plot.replot(QCustomPlot::rpImmediateRefresh); }
};

// What a set of charts is for: views only, or appending to the series or to the peer, which
// leaves the other side behind, or a run more among the runs, each with charts of its own.
enum class Use { View, AppendSeries, AppendPeer, MergeSeries };

// Built once per configuration and use, and kept while the benchmarks of that one run.
std::unique_ptr<Charts> kept;
Use keptUse = Use::View;

Charts& charts(Config c, Use use, bool afresh) {
    if (!kept || !(kept->config == c) || keptUse != use || afresh) {
        kept.reset();
        const std::size_t room = use == Use::View ? 0 : std::min(kAppendRoom, c.points / 2);
        kept = std::make_unique<Charts>(c, c.points - room);
        keptUse = use;
    }
    return *kept;
}

bool sameRange(const QCPRange& a, const QCPRange& b) {
    const double tolerance = 1e-9 * std::max(1.0, std::abs(a.size()));
    return std::abs(a.lower - b.lower) <= tolerance && std::abs(a.upper - b.upper) <= tolerance;
}

// The loads a plot shows: the peer's axis holds them, the chart's axis holds them in its scale's
// units.
QCPRange shownLoads(const QCustomPlot& plot) {
    if (const auto* chart = dynamic_cast<const TChart*>(&plot))
        return QCPRange(chart->mapping().value().lower(), chart->mapping().value().upper());
    return plot.yAxis->range();
}

bool sameLoads(const QCPRange& a, const QCPRange& b) {
    // In decades apart a ratio, linear a difference.
    return sameRange(a, b) ||
           (a.lower > 0 && b.lower > 0 && std::abs(a.lower / b.lower - 1) <= 1e-9 &&
            std::abs(a.upper / b.upper - 1) <= 1e-9);
}

// Both plots show the same part of the same points.
bool sameView(Charts& c) {
    return sameRange(c.chart.xAxis->range(), c.peer.xAxis->range()) &&
           sameLoads(shownLoads(c.chart), shownLoads(c.peer)) &&
           c.chart.axisRect()->rect() == c.peer.axisRect()->rect();
}

std::string describeView(Charts& c) {
    auto r = [](const QCPRange& range) {
        return "[" + std::to_string(range.lower) + ", " + std::to_string(range.upper) + "]";
    };
    return "chart " + r(c.chart.xAxis->range()) + " x " + r(shownLoads(c.chart)) + ", peer " +
           r(c.peer.xAxis->range()) + " x " + r(shownLoads(c.peer));
}

// Runs `setUp` untimed and `act` timed, once per iteration; reports the median and the worst.
void measure(benchmark::State& state, const std::function<void(int)>& setUp,
             const std::function<void(int)>& act) {
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        // What the event loop does between frames: a frame asked for while the timed one was
        // drawn right away runs here, untimed, and the events waiting do not pile up over the
        // whole run, where every look for a waiting event would walk them all.
        QCoreApplication::sendPostedEvents();
        setUp(step);
        const auto t0 = Clock::now();
        act(step);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        ms.push_back(1e3 * seconds);
        ++step;
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
    if (kept && kept->config.runs > 0 && !kept->config.hideFirst)
        state.counters["apart_MB"] = kept->apartBytes / 1e6;
}

// A change of the chart's view of its runs, and the frame after it: from off to on, or from on
// to off where `off` is timed; each iteration first makes the other change and draws, untimed.
// The lines that change drops go back to the system on a thread of their own, which is done
// before the timed change, as it is between a user's clicks.
void measureSwitch(benchmark::State& state, Charts& c, const std::function<void(bool)>& set,
                   bool off = false) {
    measure(
        state,
        [&](int) {
            set(off);
            Charts::frame(c.chart);
            chart::LaterRelease::shared().wait();
        },
        [&](int) {
            set(!off);
            Charts::frame(c.chart);
        });
}

// Back to the automatic range and drawn: the chart, the peer or both.
void fullView(Charts& c, bool chart = true, bool peer = true) {
    if (chart) {
        c.chart.restoreAutoRange();
        Charts::frame(c.chart);
    }
    if (peer) {
        c.peer.rescaleAxes();
        Charts::frame(c.peer);
    }
}

// A left drag over the middle tenth of the plot's width, top to bottom: the chart zooms into it
// on the release, which `release` runs, and so does the peer with its own zoom band.
struct TenthDrag {
    QPoint from;
    QPoint to;
    QCPRange x;
    QCPRange y;

    explicit TenthDrag(const TChart& chart) {
        const QRect area = chart.axisRect()->rect();
        from = QPoint(area.left() + area.width() * 45 / 100, area.top() + 1);
        to = QPoint(area.left() + area.width() * 55 / 100, area.bottom() - 1);
        x = QCPRange(chart.xAxis->pixelToCoord(from.x()), chart.xAxis->pixelToCoord(to.x()));
        y = QCPRange(chart.mapping().value().value(to.y()),
                     chart.mapping().value().value(from.y()));
    }
    void press(QCustomPlot& plot) const {
        QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&plot, (from + to) / 2);
        QTest::mouseMove(&plot, end(plot));
    }
    void release(QCustomPlot& plot) const {
        QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, end(plot));
    }
    // The library's band takes in the pixel at its far corner: released one pixel short, it
    // zooms to the ranges the chart takes.
    QPoint end(const QCustomPlot& plot) const {
        return dynamic_cast<const TChart*>(&plot) != nullptr ? to : to - QPoint(1, 1);
    }
    void apply(QCustomPlot& peer) const {
        peer.xAxis->setRange(x);
        peer.yAxis->setRange(y);
    }
};

// On the curve of the series the steps cycle through, 2 pixels below a point that moves with
// every step, in the pixels of the given plot.
std::pair<std::size_t, std::size_t> hoverPoint(const Charts& c, int step) {
    const std::size_t s = static_cast<std::size_t>(step) % c.series.size();
    const std::size_t i = (static_cast<std::size_t>(step) * 7'919'093u) % c.series[s]->count();
    return {s, i};
}

QPoint hoverPosition(const Charts& c, const QCustomPlot& plot, int step) {
    const auto [s, i] = hoverPoint(c, step);
    const double y = c.series[s]->yValue(i);
    const double pixel =
        &plot == &c.chart ? c.chart.mapping().value().pixel(y) : plot.yAxis->coordToPixel(y);
    return QPoint(static_cast<int>(plot.xAxis->coordToPixel(c.series[s]->xValue(i))),
                  static_cast<int>(pixel) + 2);
}

// The peer's hover read-out: the graph whose line passes nearest, and its data point nearest.
std::pair<double, int> peerHover(const Charts& c, const QPoint& pos) {
    double best = -1;
    int index = -1;
    for (QCPGraph* graph : c.graphs) {
        QVariant details;
        const double d = graph->selectTest(pos, false, &details);
        if (d >= 0 && d <= 6 && (best < 0 || d < best)) {
            best = d;
            index = details.value<QCPDataSelection>().dataRange().begin();
        }
    }
    return {best, index};
}

// With run 1 hidden, each series draws the points of every other run in its list's order as the
// points that a reduction looking at every one of them picks.
bool shownLineDrawn(Charts& c, std::string& why) {
    for (std::size_t s = 0; s < c.series.size(); ++s) {
        const chart::SeriesData& data = c.series[s]->data();
        std::vector<double> x;
        std::vector<double> y;
        std::vector<TColor> colour;
        for (std::size_t i = 0; i < data.size(); ++i)
            if (data.run(i) != 1) {
                x.push_back(data.x(i));
                y.push_back(data.y(i));
                colour.push_back(data.colour(i));
            }
        const chart::SeriesPlottable& plottable = c.chart.plottable(static_cast<int>(s));
        chart::ColumnReduction scan;
        scan.reduceByScan({x, y, colour, nullptr}, plottable.mapping());
        std::vector<std::tuple<double, double, TColor>> expected;
        for (const std::size_t i : scan.picked())
            expected.emplace_back(x[i], y[i], colour[i]);
        if (x.size() == data.size() || plottable.drawnShownLine() != expected) {
            why = "series " + std::to_string(s) + ": the runs shown drawn otherwise than their " +
                  "points (" + std::to_string(plottable.drawnShownLine().size()) + " drawn, " +
                  std::to_string(expected.size()) + " picked)";
            return false;
        }
    }
    return true;
}

// Runs apart, each series draws each of its runs, by ascending number, as the points that a
// reduction looking at every point of that run alone picks: the runs' points gathered here by a
// plain walk over the series. With `only`, just that run's line is drawn so, as the one that
// stands out over the one line.
bool runsDrawnApart(Charts& c, std::string& why, std::optional<std::uint64_t> only = {}) {
    if (c.config.runs == 0)
        return true;
    Charts::frame(c.chart);
    if (c.config.hideFirst)
        return shownLineDrawn(c, why);
    for (std::size_t s = 0; s < c.series.size(); ++s) {
        const chart::SeriesData& data = c.series[s]->data();
        struct Points {
            std::vector<double> x;
            std::vector<double> y;
            std::vector<TColor> colour;
        };
        std::map<std::uint64_t, Points> byRun;
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (only && data.run(i) != *only)
                continue;
            Points& p = byRun[data.run(i)];
            p.x.push_back(data.x(i));
            p.y.push_back(data.y(i));
            p.colour.push_back(data.colour(i));
        }
        const chart::SeriesPlottable& plottable = c.chart.plottable(static_cast<int>(s));
        const auto drawn = plottable.drawnRuns();
        if (byRun.size() != (only ? 1 : static_cast<std::size_t>(c.runs)) ||
            drawn.size() != byRun.size()) {
            why = "series " + std::to_string(s) + ": " + std::to_string(byRun.size()) +
                  " runs held, " + std::to_string(drawn.size()) + " drawn";
            return false;
        }
        auto d = drawn.begin();
        for (const auto& [number, p] : byRun) {
            chart::ColumnReduction scan;
            scan.reduceByScan({p.x, p.y, p.colour, nullptr}, plottable.mapping());
            std::vector<std::tuple<double, double, TColor>> expected;
            for (const std::size_t i : scan.picked())
                expected.emplace_back(p.x[i], p.y[i], p.colour[i]);
            if (d->number != number || d->points != expected) {
                why = "series " + std::to_string(s) + ", run " + std::to_string(number) +
                      ": drawn otherwise than its own points (" + std::to_string(d->points.size()) +
                      " drawn, " + std::to_string(expected.size()) + " picked)";
                return false;
            }
            ++d;
        }
    }
    return true;
}

// Appends blocks of points after the last to every series or graph, in the automatic range, as
// a running calculation does; the charts are built afresh whenever the next block would take a
// series past its nominal size.
void append(benchmark::State& state, Config config, bool peer) {
    const Use use = peer ? Use::AppendPeer : Use::AppendSeries;
    Charts* c = &charts(config, use, false);
    fullView(*c);
    std::vector<model::RunPoint> block(kAppendStep);
    QVector<double> keys(static_cast<qsizetype>(kAppendStep));
    QVector<double> values(static_cast<qsizetype>(kAppendStep));
    measure(
        state,
        [&](int) {
            const std::size_t held =
                peer ? static_cast<std::size_t>(c->graphs[0]->dataCount()) : c->series[0]->count();
            if (held + kAppendStep > config.points) {
                c = &charts(config, use, true);
                fullView(*c);
            }
            const double x = peer ? c->graphs[0]->dataMainKey(c->graphs[0]->dataCount() - 1)
                                  : c->series[0]->xValue(c->series[0]->count() - 1);
            for (std::size_t i = 0; i < kAppendStep; ++i) {
                block[i] = {x + 1 + static_cast<double>(i), 100.0 + static_cast<double>(i % 7)};
                keys[static_cast<qsizetype>(i)] = block[i].x;
                values[static_cast<qsizetype>(i)] = block[i].y;
            }
        },
        [&](int) {
            if (peer) {
                for (QCPGraph* graph : c->graphs)
                    graph->addData(keys, values, true);
                c->peer.rescaleAxes();
                Charts::frame(c->peer);
            } else {
                for (TLineSeries* s : c->series)
                    s->addPoints(block, clBlue);
                Charts::frame(c->chart);
            }
        });
    // Once: the other side takes in the same points and then shows the same view.
    for (std::size_t s = 0; s < c->graphs.size(); ++s) {
        QVector<double> k;
        QVector<double> v;
        for (auto i = static_cast<std::size_t>(c->graphs[s]->dataCount());
             i < c->series[s]->count(); ++i) {
            k.append(c->series[s]->xValue(i));
            v.append(c->series[s]->yValue(i));
        }
        c->graphs[s]->addData(k, v, true);
        std::vector<model::RunPoint> more;
        for (auto i = static_cast<int>(c->series[s]->count()); i < c->graphs[s]->dataCount(); ++i)
            more.push_back({c->graphs[s]->dataMainKey(i), c->graphs[s]->dataMainValue(i)});
        if (!more.empty())
            c->series[s]->addPoints(more, clBlue);
    }
    fullView(*c);
    std::string why;
    if (!sameView(*c))
        state.SkipWithError(("appended views differ: " + describeView(*c)).c_str());
    else if (!runsDrawnApart(*c, why))
        state.SkipWithError(why.c_str());
}

// One run more from step 1, runs apart (or the one line with run 1 hidden), as the window's next
// run goes on: each frame, the next steps of every series land among the points of the runs
// before it, wait after the list, and are merged in as the frame starts. The charts are built
// afresh whenever the next block would take a series past its nominal size.
void merge(benchmark::State& state, Config config) {
    Charts* c = &charts(config, Use::MergeSeries, false);
    fullView(*c, true, false);
    const int run = config.runs + 1;
    // The new run's points so far, and the share of each run before it.
    std::size_t steps = 0;
    const std::size_t share = c->series[0]->count() / static_cast<std::size_t>(config.runs);
    std::vector<std::vector<model::RunPoint>> blocks(c->series.size(),
                                                     std::vector<model::RunPoint>(kAppendStep));
    measure(
        state,
        [&](int) {
            if (c->series[0]->count() + kAppendStep > config.points) {
                c = &charts(config, Use::MergeSeries, true);
                fullView(*c, true, false);
                steps = 0;
            }
            for (std::size_t s = 0; s < blocks.size(); ++s)
                for (std::size_t i = 0; i < kAppendStep; ++i)
                    blocks[s][i] = {static_cast<double>(steps + i + 1),
                                    runLoad(run, steps + i, share, static_cast<int>(s))};
            steps += kAppendStep;
            c->runs = run;
        },
        [&](int) {
            for (std::size_t s = 0; s < blocks.size(); ++s) {
                c->series[s]->startRun(static_cast<std::uint64_t>(run));
                c->series[s]->addPoints(blocks[s], clBlue);
            }
            Charts::frame(c->chart);
        });
    std::string why;
    if (!runsDrawnApart(*c, why))
        state.SkipWithError(why.c_str());
}

void view(benchmark::State& state, Config config, const std::string& what, bool peer);

void interaction(benchmark::State& state, Config config, const std::string& what, bool peer) {
    if (what == "append1000")
        return append(state, config, peer);
    if (what == "merge1000")
        return merge(state, config);
    view(state, config, what, peer);
    // The runs as the last frame drew them.
    std::string why;
    if (!peer && what != "hover" && !runsDrawnApart(*kept, why))
        state.SkipWithError(why.c_str());
    if (kept && kept->config.runs > 0) {
        // What a frame of the full view hands the painter: the cost that grows with the runs.
        fullView(*kept, true, false);
        std::size_t drawn = 0;
        for (int s = 0; s < kept->config.series; ++s) {
            for (const auto& run : kept->chart.plottable(s).drawnRuns())
                drawn += run.points.size();
            drawn += kept->chart.plottable(s).drawnShownLine().size();
        }
        state.counters["drawn_points"] = static_cast<double>(drawn);
    }
}

void view(benchmark::State& state, Config config, const std::string& what, bool peer) {
    Charts& c = charts(config, Use::View, false);
    fullView(c);
    QCustomPlot& plot = peer ? static_cast<QCustomPlot&>(c.peer) : c.chart;
    const QCPRange fullX = c.chart.xAxis->range();
    const QCPRange fullY = shownLoads(c.chart);
    if (!sameView(c)) {
        state.SkipWithError(
            ("the chart and the peer do not show the same view: " + describeView(c)).c_str());
        return;
    }

    // The peer zooms with its band and drags its view with the mouse, as the chart does.
    c.peer.setSelectionRectMode(what == "zoom10" ? QCP::srmZoom : QCP::srmNone);
    c.peer.setInteraction(QCP::iRangeDrag, what == "pan");

    const TenthDrag drag(c.chart);
    // Run 1 alone selected in the Runs window, or none.
    const auto selectFirst = [&c](bool on) {
        c.chart.setSelectedRuns(on ? std::vector<std::uint64_t>{1} : std::vector<std::uint64_t>{});
    };
    if (what == "unzoom") {
        measure(
            state,
            [&](int) {
                if (peer) {
                    drag.apply(c.peer);
                } else {
                    drag.press(c.chart);
                    drag.release(c.chart);
                }
                Charts::frame(plot);
            },
            [&](int) {
                // What a double click or a drag up and to the left does, then the frame.
                if (peer)
                    c.peer.rescaleAxes();
                else
                    c.chart.restoreAutoRange();
                Charts::frame(plot);
            });
        if (!sameRange(plot.xAxis->range(), fullX) || !sameLoads(shownLoads(plot), fullY))
            state.SkipWithError("the unzoomed view is not the full one");
    } else if (what == "zoom10") {
        measure(
            state,
            [&](int) {
                fullView(c, !peer, peer);
                drag.press(plot);
            },
            [&](int) {
                drag.release(plot);
                Charts::frame(plot);
            });
        if (!sameRange(plot.xAxis->range(), drag.x) || !sameLoads(shownLoads(plot), drag.y) ||
            (!peer && c.chart.isAutoRange()))
            state.SkipWithError("the zoomed view is not the dragged one");
    } else if (what == "pan") {
        // The first steps of a drag from the full view, 3 to 22 pixels (a move of less is still
        // a click for the chart): with the right button on the chart, with the left on the
        // peer, which drags with it.
        const Qt::MouseButton button = peer ? Qt::LeftButton : Qt::RightButton;
        const QPoint start = c.chart.axisRect()->center();
        QPoint last = start;
        measure(
            state,
            [&](int step) {
                if (step > 0)
                    QTest::mouseRelease(&plot, button, Qt::NoModifier, last);
                fullView(c, !peer, peer);
                QTest::mousePress(&plot, button, Qt::NoModifier, start);
            },
            [&](int step) {
                const QPoint to = start - QPoint(3 + step % 20, 0);
                QTest::mouseMove(&plot, to);
                Charts::frame(plot);
                last = to;
            });
        QTest::mouseRelease(&plot, button, Qt::NoModifier, last);
        const double dx =
            c.chart.xAxis->pixelToCoord(start.x()) - c.chart.xAxis->pixelToCoord(last.x());
        if (!sameRange(plot.xAxis->range(), fullX + dx))
            state.SkipWithError(("panned views differ: " + describeView(c)).c_str());
    } else if (what == "resize") {
        // The resize event redraws the plot at its new size (the chart library does that in its
        // handler), then the widget paints: one redraw a frame, counted once.
        bool resized = true;
        int replots = 0;
        const auto counting =
            QObject::connect(&plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
        int replotsInFirst = 0;
        measure(
            state,
            [&](int step) {
                if (step == 1)
                    resized = plot.viewport().width() == config.width + 10 && replotsInFirst == 1;
            },
            [&](int step) {
                const int before = replots;
                plot.resize(config.width + (step % 2 == 0 ? 10 : 0), config.height);
                QCoreApplication::sendPostedEvents(&plot, QEvent::Resize);
                plot.repaint();
                if (step == 0)
                    replotsInFirst = replots - before;
            });
        QObject::disconnect(counting);
        for (QCustomPlot* p : {static_cast<QCustomPlot*>(&c.chart), &c.peer}) {
            p->resize(config.width, config.height);
            QCoreApplication::sendPostedEvents(p, QEvent::Resize);
        }
        fullView(c);
        if (!resized || !sameView(c) || plot.viewport().width() != config.width)
            state.SkipWithError("resized views differ");
    } else if (what == "apart" || what == "oneline") {
        // "Draw runs separately" checked, and the frame; the same gathering of the runs' points
        // follows any change of the points other than an append. Or unchecked again.
        measureSwitch(
            state, c, [&](bool on) { c.chart.setRunsApart(on); }, what == "oneline");
        c.chart.setRunsApart(true);
        Charts::frame(c.chart);
    } else if (what == "select") {
        // Run 1 selected in the Runs window, and the frame: the others fade.
        measureSwitch(state, c, selectFirst);
        c.chart.setSelectedRuns({});
        Charts::frame(c.chart);
    } else if (what == "selectline") {
        // The same with the runs drawn as the one line, which run 1's own line is drawn over.
        c.chart.setRunsApart(false);
        Charts::frame(c.chart);
        measureSwitch(state, c, selectFirst);
        if (std::string why; !runsDrawnApart(c, why, 1))
            state.SkipWithError(why.c_str());
        c.chart.setSelectedRuns({});
        c.chart.setRunsApart(true);
        Charts::frame(c.chart);
    } else if (what == "hide" || what == "show") {
        // Run 1's check box cleared in the Runs window, or checked again, and the frame.
        measureSwitch(
            state, c,
            [&](bool on) {
                c.chart.setHiddenRuns(on ? std::vector<std::uint64_t>{1}
                                         : std::vector<std::uint64_t>{});
            },
            what == "show");
        c.chart.setHiddenRuns({1});
        Charts::frame(c.chart);
    } else if (what == "hover") {
        // Once: the read-out names the data point that the peer's own hit test names.
        const auto [s, i] = hoverPoint(c, 1);
        QVariant details;
        const double peerDistance =
            c.graphs[s]->selectTest(hoverPosition(c, c.peer, 1), false, &details);
        const auto ours = chart::nearest_point::near(c.series[s]->data().list(), c.chart.mapping(),
                                                     hoverPosition(c, c.chart, 1), 6);
        if (peerDistance < 0 || peerDistance > 6 || !ours ||
            static_cast<int>(ours->index) !=
                details.value<QCPDataSelection>().dataRange().begin() ||
            c.chart.toolTipAt(hoverPosition(c, c.chart, 1)).isEmpty()) {
            state.SkipWithError("the read-out and the peer name different points");
            return;
        }
        (void)i;
        QString shown;
        measure(
            state, [&](int) {},
            [&](int step) {
                const QPoint pos = hoverPosition(c, plot, step);
                if (peer) {
                    benchmark::DoNotOptimize(peerHover(c, pos));
                } else {
                    QHelpEvent help(QEvent::ToolTip, pos, c.chart.mapToGlobal(pos));
                    shown = c.chart.toolTipAt(help.pos());
                    benchmark::DoNotOptimize(shown);
                }
            });
    }
}

} // namespace

void releaseInteractionCharts() {
    kept.reset();
}

void registerInteractionBenchmarks() {
    std::vector<Config> configs;
    for (const int series : {1, 3})
        for (const auto& [w, h] : {std::pair{400, 250}, std::pair{870, 640}})
            for (const bool logarithmic : {false, true})
                configs.push_back({series, 10'000'000, w, h, logarithmic});
    // Growth in the number of points, and the cost for small charts.
    for (const std::size_t n : {10'000u, 100'000u, 1'000'000u})
        configs.push_back({1, n, 400, 250});
    // Runs apart: made by one run, and by a hundred sharing their steps.
    for (const int runs : {1, 100})
        for (const auto& [w, h] : {std::pair{400, 250}, std::pair{870, 640}})
            configs.push_back({3, 10'000'000, w, h, false, runs});
    // The one line of a hundred runs with one hidden, while one run more goes on.
    for (const auto& [w, h] : {std::pair{400, 250}, std::pair{870, 640}})
        configs.push_back({3, 10'000'000, w, h, false, 100, true});
    for (const Config& c : configs) {
        const std::string suffix =
            "/" + std::to_string(c.series) + "x" + std::to_string(c.points) + "/" +
            std::to_string(c.width) + "x" + std::to_string(c.height) +
            (c.logarithmic ? "/log" : "") +
            (c.runs > 0 ? (c.hideFirst ? "/hidden1/" : "/apart/") + std::to_string(c.runs) + "runs"
                        : "");
        for (const std::string_view what :
             {"unzoom", "zoom10", "pan", "resize", "hover", "append1000", "apart", "oneline",
              "select", "selectline", "merge1000", "hide", "show"})
            for (const bool peer : {false, true}) {
                if ((what == "apart" || what == "oneline") && (peer || c.runs == 0))
                    continue;
                // Selecting among runs apart and among those of the one line.
                if (what.starts_with("select") && (peer || c.runs < 2 || c.hideFirst))
                    continue;
                // A run more among runs that share their steps.
                if (what == "merge1000" && (peer || c.runs < 2))
                    continue;
                // With a run hidden, a run going on, the hiding itself and showing the run again;
                // "hide" and "show" only there.
                const bool hiding = what == "merge1000" || what == "hide" || what == "show";
                if (c.hideFirst ? !hiding : what == "hide" || what == "show")
                    continue;
                // The peer has no runs to draw apart: its figures are those of the plain charts.
                if (peer && c.runs > 0)
                    continue;
                auto* b = benchmark::RegisterBenchmark(
                    (std::string(peer ? "InteractionPeer/" : "Interaction/") + std::string(what) +
                     suffix)
                        .c_str(),
                    [c, what = std::string(what), peer](benchmark::State& state) {
                        interaction(state, c, what, peer);
                    });
                b->UseManualTime()->Unit(benchmark::kMillisecond);
                // Appending uses up a series' room, so it runs a fixed number of frames.
                if (what == "append1000" || what == "merge1000")
                    b->Iterations(100);
                // Iterations that gather every point: a few, for a median.
                else if (what == "hide" || what == "show" || what == "selectline")
                    b->Iterations(5);
                else
                    b->MinTime(0.3);
            }
    }
}
