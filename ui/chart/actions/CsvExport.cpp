#include "CsvExport.h"

#include "PointText.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QIODevice>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace chart {

namespace {

// Rows are gathered into blocks of about this size, so that a long series costs few writes
// and each goes to the file in one piece.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// A row never takes more than this: a run number, the name, two numbers and the separators.
constexpr std::size_t rowRoom(std::size_t name) {
    return 21 + name + 2 * model::kPointTextChars + 4;
}

} // namespace

CsvSnapshot snapshotCsv(const TChart& chart, const ShownRuns* runs) {
    CsvSnapshot snapshot;
    snapshot.withRuns = runs != nullptr;
    std::size_t longestName = 0;
    for (int s = 0; s < chart.seriesCount(); ++s) {
        TLineSeries& series = *chart.series(s);
        // A run that has not been drawn yet takes its places among the points first.
        series.settle();
        const SeriesPoints points = series.data().list();
        CsvSnapshot::Series& copy = snapshot.series.emplace_back();
        copy.name = runs != nullptr ? runs->phase : series.name().toStdString();
        copy.x.assign(points.x.begin(), points.x.end());
        copy.y.assign(points.y.begin(), points.y.end());
        if (runs != nullptr) {
            // Each point keeps its run; one added by none (run 0) names none.
            copy.run.resize(points.size());
            for (std::size_t i = 0; i < points.size(); ++i)
                copy.run[i] = series.data().listRun(i);
        }
        longestName = std::max(longestName, copy.name.size());
    }
    snapshot.block.resize(kBlockBytes + rowRoom(longestName));
    return snapshot;
}

bool writeCsv(CsvSnapshot& snapshot, QIODevice& out, CsvProgress* progress) {
    char* const block = snapshot.block.data();
    const std::string_view header =
        snapshot.withRuns ? "run,phase,step,load\n" : "series,step,load\n";
    char* p = std::copy(header.begin(), header.end(), block);
    std::size_t rows = 0;
    // A short write is retried, so that the reason for a refusal reaches the device's error.
    const auto flush = [&] {
        const char* data = block;
        qint64 left = static_cast<qint64>(p - block);
        while (left > 0) {
            const qint64 written = out.write(data, left);
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        p = block;
        if (progress != nullptr) {
            progress->rows.store(rows, std::memory_order_relaxed);
            if (progress->stop.load(std::memory_order_relaxed))
                return false;
        }
        return true;
    };
    for (const CsvSnapshot::Series& series : snapshot.series) {
        const std::string& name = series.name;
        const double* xs = series.x.data();
        const double* ys = series.y.data();
        const std::uint64_t* runs = snapshot.withRuns ? series.run.data() : nullptr;
        for (std::size_t i = 0; i < series.x.size(); ++i, ++rows) {
            // The block has room for one row beyond kBlockBytes.
            if (runs != nullptr) {
                if (runs[i] > 0)
                    p = std::to_chars(p, p + 20, runs[i]).ptr;
                *p++ = ',';
            }
            p = std::copy(name.begin(), name.end(), p);
            *p++ = ',';
            p = model::writeStepText(p, xs[i]);
            *p++ = ',';
            p = model::writeLoadText(p, ys[i]);
            *p++ = '\n';
            if (static_cast<std::size_t>(p - block) >= kBlockBytes && !flush())
                return false;
        }
    }
    return flush();
}

bool writeCsv(const TChart& chart, QIODevice& out, const ShownRuns* runs) {
    CsvSnapshot snapshot = snapshotCsv(chart, runs);
    return writeCsv(snapshot, out);
}

} // namespace chart
