// Series for the tests of the summary and its searches: one colour, colour changes of every
// density, equal x runs, infinite and undefined loads, appended, merged and labelled runs; and a
// spread that shares out a series' passes in an order of its own.
#pragma once

#include "AxisMapping.h"
#include "SeriesData.h"
#include "SeriesSummary.h"
#include "Spread.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <thread>
#include <vector>

namespace series_cases {

using chart::SeriesData;
using model::RunPoint;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr TColor kColours[] = {clRed, clGreen, clBlue, clYellow};

// A way to share out a pass whose pieces start the other way round, each on a thread of its own,
// so that a piece that reads what another writes is caught; `pieces` keeps the most a job was
// cut into.
inline chart::Spread reversedSpread(std::size_t& pieces) {
    return [&pieces](std::size_t n, const std::function<void(std::size_t)>& job) {
        pieces = std::max(pieces, n);
        std::vector<std::jthread> threads;
        for (std::size_t k = n; k-- > 0;)
            threads.emplace_back(job, k);
    };
}

// A view of keys [lower, upper] over `columns` pixel columns, the load axis linear or
// logarithmic; the reduction and the search read nothing else of the value axis but its scale.
inline chart::AxisMapping view(double lower, double upper, int columns, bool logarithmic = false) {
    const chart::AxisScale values =
        logarithmic ? chart::AxisScale::logarithmicFrom(1) : chart::AxisScale();
    return {{chart::AxisScale(), lower, upper, 0, columns, false, false},
            {values, logarithmic ? -1.0 : 0.0, logarithmic ? 3.0 : 1000.0, 300, 300, true, false}};
}

// The stretch from `from` to `limit` under `rule`, found by looking at every point: what the
// summary's one walk over its blocks must give.
inline chart::Stretch scannedStretch(std::span<const double> y, std::span<const TColor> colour,
                                     std::size_t from, std::size_t limit, chart::StretchRule rule) {
    std::size_t to = from + 1;
    while (to < limit && rule.keeps(colour[from], y[from], colour[to], y[to]))
        ++to;
    chart::Stretch stretch{to, from, from};
    double low = kInf;
    double high = -kInf;
    for (std::size_t i = from; i < to; ++i) {
        if (y[i] < low)
            low = y[i], stretch.lowest = i;
        if (y[i] > high)
            high = y[i], stretch.highest = i;
    }
    return stretch;
}

inline std::vector<RunPoint> noisy(std::size_t n, double x0, double dx, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::vector<RunPoint> points(n);
    for (std::size_t i = 0; i < n; ++i)
        points[i] = {x0 + dx * static_cast<double>(i),
                     300 * std::exp(-static_cast<double>(i) / static_cast<double>(n)) +
                         noise(random)};
    return points;
}

// Adds points in blocks of random length, each block in the next colour.
inline void addInColourBlocks(SeriesData& data, const std::vector<RunPoint>& points,
                              std::size_t maxBlock, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> length(1, maxBlock);
    std::size_t colour = 0;
    for (std::size_t i = 0; i < points.size();) {
        const std::size_t n = std::min(length(random), points.size() - i);
        data.add(std::span(points).subspan(i, n), kColours[colour++ % 4]);
        i += n;
    }
}

struct SeriesCase {
    const char* name;
    std::function<void(SeriesData&)> fill;
};

inline const SeriesCase kSeries[] = {
    {"OneColour", [](SeriesData& d) { d.add(noisy(50'000, 1, 1, 1), clBlue); }},
    {"ColourChangesEveryFewPoints",
     [](SeriesData& d) { addInColourBlocks(d, noisy(30'000, 0, 0.5, 2), 40, 3); }},
    {"ColourOfEveryPointDiffers",
     [](SeriesData& d) { addInColourBlocks(d, noisy(5'000, 0, 1, 4), 1, 5); }},
    {"LongColourRunsAcrossHighLevels",
     [](SeriesData& d) { addInColourBlocks(d, noisy(300'000, 0, 1, 6), 150'000, 7); }},
    {"EqualXRuns",
     [](SeriesData& d) {
         auto points = noisy(40'000, 0, 1, 8);
         for (RunPoint& p : points)
             p.x = std::floor(p.x / 37);
         addInColourBlocks(d, points, 500, 9);
     }},
    {"InfiniteAndNaNLoads",
     [](SeriesData& d) {
         auto points = noisy(40'000, 0, 1, 10);
         std::mt19937 random(11);
         for (RunPoint& p : points) {
             const auto r = random() % 50;
             p.y = r == 0 ? kInf : r == 1 ? -kInf : r == 2 ? kNaN : p.y;
         }
         // Whole blocks of only infinite or undefined loads too.
         for (std::size_t i = 1000; i < 1300; ++i)
             points[i].y = i < 1100 ? kInf : i < 1200 ? -kInf : kNaN;
         addInColourBlocks(d, points, 3000, 12);
     }},
    {"AppendedRuns",
     [](SeriesData& d) {
         for (int run = 0; run < 5; ++run)
             addInColourBlocks(d, noisy(7'001, run * 10'000.0, 1, 13 + run), 2000, 20 + run);
     }},
    {"MergedSecondRun",
     [](SeriesData& d) {
         d.add(noisy(60'000, 1, 1, 30), clBlue);
         const auto second = noisy(60'000, 1, 1, 31);
         for (std::size_t i = 0; i < second.size(); i += 4096)
             d.add(std::span(second).subspan(i, std::min<std::size_t>(4096, second.size() - i)),
                   clGreen);
     }},
    {"CrossingZero",
     [](SeriesData& d) {
         // A load that swings across zero and back, as the total phase ends below zero: on a
         // logarithmic axis the line breaks at every crossing.
         auto points = noisy(60'000, 0, 1, 50);
         for (std::size_t i = 0; i < points.size(); ++i)
             points[i].y = 200 * std::sin(static_cast<double>(i) / 700.0) + points[i].y - 150 +
                           (i % 997 == 0 ? -1e6 : 0);
         for (std::size_t i = 30'000; i < 30'200; ++i)
             points[i].y = 0;
         addInColourBlocks(d, points, 4000, 51);
     }},
    {"RunsMergedAtTheFront",
     [](SeriesData& d) {
         // Start-up runs into a long one: each moves the points before its last place towards
         // the front, and the blocks of those after it stay.
         d.add(noisy(60'000, 1, 1, 80), clBlue);
         for (int run = 0; run < 40; ++run) {
             d.startRun(static_cast<std::uint64_t>(run) + 2);
             addInColourBlocks(d, noisy(300 + 50 * static_cast<std::size_t>(run), 0.5, 1, 81), 200,
                               82 + static_cast<std::uint32_t>(run));
             d.settle();
         }
     }},
    {"LabelledPointsInserted",
     [](SeriesData& d) {
         d.add(noisy(20'000, 0, 1, 40), clBlue);
         for (int i = 0; i < 30; ++i)
             d.add(i * 650.5, 1000 - i, "mark", kColours[i % 4]);
     }},
};

} // namespace series_cases
