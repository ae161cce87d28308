#include "CsvExport.h"

#include "PointText.h"
#include "TChart.h"
#include "TLineSeries.h"

#include <QIODevice>
#include <charconv>
#include <string>

namespace chart {

namespace {

// Rows are gathered into blocks of about this size, so that a long series costs few writes
// and each goes to the file in one piece.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

} // namespace

bool writeCsv(const TChart& chart, QIODevice& out, const ShownRuns* runs) {
    std::string block = runs != nullptr ? "run,phase,step,load\n" : "series,step,load\n";
    block.reserve(kBlockBytes + 256);
    // A short write is retried, so that the reason for a refusal reaches the device's error.
    const auto flush = [&] {
        const char* data = block.data();
        qint64 left = static_cast<qint64>(block.size());
        while (left > 0) {
            const qint64 written = out.write(data, left);
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        block.clear();
        return true;
    };
    for (int s = 0; s < chart.seriesCount(); ++s) {
        TLineSeries& series = *chart.series(s);
        // A run that has not been drawn yet takes its places among the points first.
        series.settle();
        const std::string name = runs != nullptr ? runs->phase : series.name().toStdString();
        const chart::SeriesPoints points = series.data().list();
        const double* xs = points.x.data();
        const double* ys = points.y.data();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::size_t start = block.size();
            block.resize(start + 21 + name.size() + 2 * model::kPointTextChars + 4);
            char* p = block.data() + start;
            if (runs != nullptr) {
                // Each point keeps its run; one added by none (run 0) names none.
                if (const std::uint64_t run = series.data().listRun(i); run > 0)
                    p = std::to_chars(p, p + 20, run).ptr;
                *p++ = ',';
            }
            p = std::copy(name.begin(), name.end(), p);
            *p++ = ',';
            p = model::writeStepText(p, xs[i]);
            *p++ = ',';
            p = model::writeLoadText(p, ys[i]);
            *p++ = '\n';
            block.resize(static_cast<std::size_t>(p - block.data()));
            if (block.size() >= kBlockBytes && !flush())
                return false;
        }
    }
    return flush();
}

} // namespace chart
