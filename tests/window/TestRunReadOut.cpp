// The run a chart's read-out names: over seeded mixes of runs made in the window (ended, failed
// at t = 0, cancelled, stopped by the point budget), the read-out of every point of every chart
// names the run that a plain record of the runs' points says added it, with that run's five
// texts; a run still on is named too.

#include "ChartNumbers.h"
#include "NearestPoint.h"
#include "PerformRun.h"
#include "RunActions.h"
#include "RunLog.h"
#include "TChart.h"
#include "TLineSeries.h"
#include "Unit1.h"

#include <QtTest>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A phase's points as a run hands them over, each with the run it came from.
struct RecordedPoint {
    double x;
    double y;
    std::uint64_t run;
};

class Recorder : public model::ResultSeries {
public:
    Recorder(std::vector<RecordedPoint>& points, std::uint64_t run) : points_(points), run_(run) {}
    std::size_t addPoint(double x, double y, std::string_view, TColor) override {
        points_.push_back({x, y, run_});
        return points_.size() - 1;
    }

private:
    std::vector<RecordedPoint>& points_;
    std::uint64_t run_;
};

bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString expectedRunText(const std::array<std::string, 5>& texts, std::uint64_t run) {
    return QStringLiteral("run %1: N %2, C %3, D %4, ph %5, t %6")
        .arg(run)
        .arg(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]),
             QString::fromStdString(texts[2]), QString::fromStdString(texts[3]),
             QString::fromStdString(texts[4]));
}

// A run of the mix: its texts and what stops it.
struct MixRun {
    std::array<std::string, 5> texts;
    // Progress calls the run goes on through before it is cancelled; -1 for never.
    int cancelAfter = -1;
    std::uint64_t maxPoints = model::RunOptions::kNoBudget;
};

model::RunOptions optionsFor(const MixRun& run, const std::function<void()>& whileOn = {}) {
    model::RunOptions options;
    options.maxPoints = run.maxPoints;
    if (run.cancelAfter >= 0)
        options.hook = [calls = run.cancelAfter, whileOn](const model::RunProgress&) mutable {
            if (whileOn)
                whileOn();
            return calls-- > 0;
        };
    return options;
}

} // namespace

class TestRunReadOut : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void readOutNamesTheRunThatAddedEachPoint_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("runs");
        // Whether the charts draw a frame after each run (and merge it in), or only at the end.
        QTest::addColumn<bool>("drawEachRun");
        QTest::newRow("drawn after each run") << 20261u << 24 << true;
        QTest::newRow("drawn at the end") << 7u << 24 << false;
        QTest::newRow("many short runs") << 12345u << 90 << false;
    }

    void readOutNamesTheRunThatAddedEachPoint() {
        QFETCH(unsigned, seed);
        QFETCH(int, runs);
        QFETCH(bool, drawEachRun);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // In the order the window's runs fill them: soluble, suspended, total.
        std::array<TChart*, 3> charts{};
        const std::array<const char*, 3> names{"Chart2", "Chart3", "Chart1"};
        for (std::size_t p = 0; p < charts.size(); ++p)
            charts[p] = form.findChild<TChart*>(QString::fromLatin1(names[p]));
        std::array<std::vector<RecordedPoint>, 3> recorded;
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) {
            return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
        };
        const bool shortRuns = runs > 50;
        std::array<int, 4> outcomes{};
        int namedWhileOn = 0;
        for (int r = 0; r < runs; ++r) {
            // Ended: inputs near the start-up ones. The others run phases 1 and 2 with t = 0,
            // which phase 3 then divides by, unless they are cancelled on the way or the point
            // budget stops them first.
            const int kind = std::uniform_int_distribution<int>(0, 3)(random);
            MixRun run;
            run.texts = {"300", "100", pick(20, 200), pick(2, 10), "10"};
            if (kind != 0)
                run.texts = {"300", "100", pick(2, shortRuns ? 300 : 3000),
                             pick(2, shortRuns ? 100 : 1000), "0"};
            if (kind == 2) {
                run.texts[2] = pick(4500, 9000);
                run.cancelAfter = std::uniform_int_distribution<int>(0, 1)(random);
            }
            if (kind == 3)
                run.maxPoints = std::uniform_int_distribution<std::uint64_t>(1, 1500)(random);
            const std::uint64_t number = form.runLog().nextNumber();

            // The plain record: the same run on its own, each point noted with its run.
            std::array<std::vector<RecordedPoint>, 3> alone;
            Recorder soluble(alone[0], number);
            Recorder suspended(alone[1], number);
            Recorder total(alone[2], number);
            const model::RunRecord replay =
                model::performRun(number, run.texts, soluble, suspended, total, optionsFor(run));

            // While a run is on, a point it added names it, though it has no record yet.
            const auto whileOn = [&] {
                TLineSeries& series = *charts[0]->series(0);
                series.settle();
                std::size_t last = series.count();
                series.data().forEachPointOf(number, [&](std::size_t i) { last = i; });
                if (last < series.count() && !form.runLog().find(number) &&
                    charts[0]->readOut(series, last).contains(expectedRunText(run.texts, number)))
                    ++namedWhileOn;
            };
            model::RunRecord record;
            try {
                record = form.runs().run(number, run.texts, optionsFor(run, whileOn));
            } catch (...) {
                QFAIL("a run threw");
            }
            QCOMPARE(record.outcome, replay.outcome);
            QCOMPARE(record.points, replay.points);
            ++outcomes[static_cast<std::size_t>(record.outcome)];
            for (std::size_t p = 0; p < recorded.size(); ++p)
                recorded[p].insert(recorded[p].end(), alone[p].begin(), alone[p].end());
            if (drawEachRun)
                for (TChart* chart : charts)
                    chart->replot();
        }
        // Every kind of ending took part.
        for (const int count : outcomes)
            QVERIFY(count > 0);
        QVERIFY(namedWhileOn > 0);

        for (std::size_t p = 0; p < charts.size(); ++p) {
            TChart& chart = *charts[p];
            chart.replot();
            const TLineSeries& series = *chart.series(0);
            // Every run's points, in the order they came; an equal step goes after those there.
            std::vector<RecordedPoint> expected = recorded[p];
            std::stable_sort(
                expected.begin(), expected.end(),
                [](const RecordedPoint& a, const RecordedPoint& b) { return a.x < b.x; });
            QCOMPARE(series.count(), expected.size());
            QVERIFY(series.data().settled());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const RecordedPoint& e = expected[i];
                QVERIFY(same(series.xValue(i), e.x) && same(series.yValue(i), e.y));
                const model::RunRecord* run = form.runLog().find(e.run);
                QVERIFY(run);
                const QString text =
                    QStringLiteral("%1, %2 · %3\nStep %4\nLoad %5")
                        .arg(chart.caption(), series.name(), expectedRunText(run->texts, e.run),
                             chart::numbers::valueText(e.x), chart::numbers::valueText(e.y));
                if (chart.readOut(series, i) != text)
                    QFAIL(qPrintable(QStringLiteral("phase %1, point %2: \"%3\", not \"%4\"")
                                         .arg(p)
                                         .arg(i)
                                         .arg(chart.readOut(series, i), text)));
            }
            // The mouse on a point reads out the point the chart finds there, with its run.
            const chart::SeriesPoints list = series.data().list();
            for (std::size_t i = 0; i < expected.size(); i += 1 + expected.size() / 150) {
                const QPointF at = chart.mapping().pixel(list.x[i], list.y[i]);
                const auto near =
                    chart::nearest_point::near(list, chart.mapping(), QPointF(at.toPoint()), 6);
                QVERIFY(near);
                QCOMPARE(chart.toolTipAt(at.toPoint()), chart.readOut(series, near->index));
                QVERIFY(
                    chart.toolTipAt(at.toPoint())
                        .contains(QStringLiteral(" · run %1: ").arg(expected[near->index].run)));
            }
        }
    }
};

QTEST_MAIN(TestRunReadOut)
#include "TestRunReadOut.moc"
