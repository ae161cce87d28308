// The run beside every point: over real runs that end, fail, are cancelled or stopped by the
// point budget, in one series each phase where their points interleave, the run read back for
// every point is the one a plain record of the insertion rule names, and a run's points are
// found in order. Past 65,536 runs the column widens and still names them.
#include "PerformRun.h"
#include "SeriesData.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using chart::SeriesData;
using model::RunPoint;

// A phase's series as the window holds it, next to a plain record of the same points in the
// order they came, each with the run that added it; sorted stably by x, the record is in the
// insertion rule's order (a point goes after those of an equal x).
class RecordedSeries : public model::ResultSeries {
public:
    struct Point {
        double x;
        double y;
        std::uint64_t run;
    };

    explicit RecordedSeries(std::size_t maxPoints) : data(maxPoints) {}

    void startRun(std::uint64_t number) {
        run_ = number;
        data.startRun(number);
    }

    std::size_t addPoint(double x, double y, std::string_view label, TColor colour) override {
        const std::size_t position = data.add(x, y, label, colour);
        record({x, y});
        return position;
    }
    void addPoints(std::span<const RunPoint> points, TColor colour) override {
        // What the series stores of a block that does not fit is its head; so does the record.
        const std::size_t before = data.size();
        try {
            data.add(points, colour);
        } catch (...) {
            for (const RunPoint& p : points.first(data.size() - before))
                record(p);
            throw;
        }
        for (const RunPoint& p : points)
            record(p);
    }

    // A run writes its blocks straight into the series, as into the window's.
    model::PointRoom room(std::size_t count) override {
        room_ = data.room(count);
        return room_;
    }
    void addWritten(std::size_t count, TColor colour) override {
        // Read before the series takes them: a block that lands elsewhere leaves the room.
        const std::vector<RunPoint> block = [&] {
            std::vector<RunPoint> points;
            for (std::size_t k = 0; k < count; ++k)
                points.push_back({room_.x[k], room_.y[k]});
            return points;
        }();
        data.addWritten(count, colour);
        for (const RunPoint& p : block)
            record(p);
    }

    void clear() {
        data.clear();
        points.clear();
    }

    // The record in the insertion rule's order.
    std::vector<Point> ordered() const {
        std::vector<Point> sorted = points;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Point& a, const Point& b) { return a.x < b.x; });
        return sorted;
    }

    SeriesData data;
    std::vector<Point> points;

private:
    void record(RunPoint p) { points.push_back({p.x, p.y, run_}); }

    std::uint64_t run_ = 0;
    model::PointRoom room_;
};

void expectRunsAsRecorded(const RecordedSeries& series, const std::string& where) {
    const std::vector<RecordedSeries::Point> points = series.ordered();
    ASSERT_EQ(series.data.size(), points.size()) << where;
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(series.data.x(i), points[i].x) << where << ", point " << i;
        ASSERT_EQ(series.data.y(i), points[i].y) << where << ", point " << i;
        ASSERT_EQ(series.data.run(i), points[i].run) << where << ", point " << i;
        numbers.push_back(points[i].run);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // A run's points in order: of some 60 runs spread over all of them, the last one too.
    std::vector<std::uint64_t> checked;
    const std::size_t step = std::max<std::size_t>(1, numbers.size() / 60);
    for (std::size_t n = 0; n < numbers.size(); n += step)
        checked.push_back(numbers[n]);
    if (!numbers.empty())
        checked.push_back(numbers.back());
    for (const std::uint64_t number : checked) {
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].run == number)
                expected.push_back(i);
        std::vector<std::size_t> found;
        series.data.forEachPointOf(number, [&](std::size_t i) { found.push_back(i); });
        ASSERT_EQ(found, expected) << where << ", run " << number;
    }
}

struct RunMix {
    const char* name;
    std::uint32_t seed;
    int runs;
    // Whether a frame merges the waiting runs after each run, or only the reads do at the end.
    bool settleAfterEachRun;
    // Whether the charts are cleared once on the way, after which numbers start again.
    bool clearMidway;
};

void PrintTo(const RunMix& mix, std::ostream* out) {
    *out << mix.name;
}

class RunBesideEveryPoint : public testing::TestWithParam<RunMix> {};

TEST_P(RunBesideEveryPoint, IsTheRunThatAddedIt) {
    const RunMix& mix = GetParam();
    std::mt19937 random(mix.seed);
    std::array<RecordedSeries, 3> phases{RecordedSeries(1'000'000), RecordedSeries(1'000'000),
                                         RecordedSeries(1'000'000)};
    std::array<int, 4> outcomes{};
    std::uint64_t number = 0;
    for (int r = 0; r < mix.runs; ++r) {
        if (mix.clearMidway && r == mix.runs / 2) {
            for (RecordedSeries& phase : phases)
                phase.clear();
            number = 0;
        }
        ++number;
        for (RecordedSeries& phase : phases)
            phase.startRun(number);
        // Ended: inputs near the start-up ones. The others run long phases 1 and 2 with t = 0,
        // which phase 3 then divides by, unless the hook cancels them on the way or the point
        // budget stops them first.
        const int kind = std::uniform_int_distribution<int>(0, 3)(random);
        auto pick = [&](int low, int high) {
            return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
        };
        model::RunOptions options;
        std::array<std::string, 5> texts{"300", "100", pick(20, 200), pick(2, 10), "10"};
        if (kind != 0)
            texts = {"300", "100", pick(2, 9000), pick(2, 3000), "0"};
        if (kind == 2) {
            texts[2] = pick(4500, 9000);
            int calls = std::uniform_int_distribution<int>(0, 1)(random);
            options.hook = [calls](const model::RunProgress&) mutable { return calls-- > 0; };
        }
        if (kind == 3)
            options.maxPoints = std::uniform_int_distribution<std::uint64_t>(1, 1500)(random);
        const model::RunRecord record =
            model::performRun(number, texts, phases[0], phases[1], phases[2], options);
        ++outcomes[static_cast<std::size_t>(record.outcome)];
        if (mix.settleAfterEachRun)
            for (RecordedSeries& phase : phases)
                phase.data.settle();
    }
    // Every kind of ending took part.
    for (const int count : outcomes)
        EXPECT_GT(count, 0);
    for (std::size_t p = 0; p < phases.size(); ++p) {
        expectRunsAsRecorded(phases[p], "phase " + std::to_string(p) + " as added");
        phases[p].data.settle();
        expectRunsAsRecorded(phases[p], "phase " + std::to_string(p) + " merged");
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, RunBesideEveryPoint,
                         testing::Values(RunMix{"settled_by_frames", 20261, 40, true, false},
                                         RunMix{"waiting_until_read", 7, 40, false, false},
                                         RunMix{"cleared_midway", 99, 40, true, true},
                                         RunMix{"many_short_runs", 12345, 160, false, false}),
                         [](const testing::TestParamInfo<RunMix>& info) {
                             return std::string(info.param.name);
                         });

// One point a run, more runs than two bytes can tell apart: the column widens on the way, with
// points in the list and a run waiting, and a labelled point keeps its run too.
TEST(RunBesideEveryPoint, PastTheNarrowColumnsRunsStayApart) {
    RecordedSeries series(100'000);
    const std::size_t runs = chart::RunColumn::kNarrowRuns + 4000;
    for (std::size_t r = 1; r <= runs; ++r) {
        series.startRun(r);
        // Mostly after the points there, some among them (waiting to be merged), some equal.
        const double x = r % 5000 == 0 ? static_cast<double>(r % 977) : static_cast<double>(r / 3);
        if (r % 1000 == 0) {
            series.addPoint(x, 1.0, "mark", clRed);
        } else {
            const RunPoint point{x, static_cast<double>(r)};
            series.addPoints(std::span(&point, 1), clBlue);
        }
        if (r % 20'000 == 0)
            series.data.settle();
    }
    expectRunsAsRecorded(series, "after widening");
    series.data.settle();
    expectRunsAsRecorded(series, "merged");
}

} // namespace
