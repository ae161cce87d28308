// Draws a series' polyline straight from its own arrays (no copy into the chart library), each
// segment in the colour of the point it ends at, reduced to what the pixel columns can show, and
// mapped to pixels through the axes' scales. While some runs stand out, the polyline is drawn
// faded and each of those runs' points as a polyline of their own over it. Runs apart, each run is
// a polyline of its own in a lightness of its own; hidden runs' points are left out of the drawing.
// Such lines are copies of the runs' points, made once and then only extended by points appended
// or by a run's points merged in after its own (the line of the runs shown takes a merged run's
// points where they land, as the list does); many are reduced and drawn on several threads at
// once, to the same pixels.
#pragma once

#include "AxisMapping.h"
#include "ColumnReduction.h"
#include "FrameInputs.h"
#include "SeriesData.h"
#include "SeriesSummary.h"
#include "TileMarks.h"

#include <QColor>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <qcustomplot.h>
#include <tuple>
#include <vector>

namespace chart {

class FrameThreads;

class SeriesPlottable : public QCPAbstractPlottable {
public:
    // The chart owns the plottable; `data` and `frame`, the chart's inputs of the frame it draws
    // (the axes' scales among them), must outlive it.
    SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesData& data,
                    const FrameInputs& frame);

    // The library's hit test: the distance from the polyline, as the hover read-out measures it.
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

    // How the axes map keys and values to pixels now.
    AxisMapping mapping() const;

    // Points the last draw used, in list positions; for checking the reduction.
    const std::vector<std::size_t>& drawnPoints() const { return own_.reduction.picked(); }
    // Points a draw drew, as (x, y, colour).
    using DrawnPoints = std::vector<std::tuple<double, double, TColor>>;
    // The runs the last draw drew apart or standing out, by ascending number, each with the points
    // it drew; for checking the reduction.
    struct DrawnRun {
        std::uint64_t number;
        DrawnPoints points;
    };
    std::vector<DrawnRun> drawnRuns() const;
    // The points the last draw drew of the line through every run shown, while some are hidden
    // and the runs are not apart; none otherwise. For checking that it is kept.
    DrawnPoints drawnShownLine() const;
    // How often the run lines were gathered from every point, rather than extended by the points
    // that came; for checking that they are kept.
    std::size_t fullGathers() const { return fullGathers_; }

    // The runs whose points stand out, by number; none for the line as it is. A view only: the
    // points stay as they are.
    void setEmphasis(std::vector<std::uint64_t> runs);
    const std::vector<std::uint64_t>& emphasis() const { return emphasis_; }
    // Each run drawn as a polyline through its own points instead of the one line through all.
    void setRunsApart(bool apart);
    bool runsApart() const { return apart_; }
    // The runs whose points are not drawn, by number. A view only: the points stay as they are.
    void setHidden(std::vector<std::uint64_t> runs);
    const std::vector<std::uint64_t>& hidden() const { return hidden_; }
    // What the faded line is drawn towards: the plot's background.
    void setFadeTo(const QColor& background) { fadeTo_ = background; }

    // Before a frame: the lines drawn take in the points that came. A run merged into the line of
    // the runs shown is left waiting, so that the chart can merge those of several series at once
    // with settleLines(), on any one thread each; draw() does what was not done.
    void gatherLines();
    bool linesSettled() const { return !shown_ || shown_->data.settled(); }
    void settleLines(const Spread& spread = {});

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    struct Vertex {
        double x;
        double y;
        TColor colour;
    };
    // What the picks were made for: the points, the key axis' columns and whether the value
    // axis breaks the line at zero.
    struct Made {
        std::uint64_t revision;
        std::uint64_t rewriteRevision;
        std::size_t size;
        AxisMapping::Axis key;
        bool logarithmic;
        bool operator==(const Made&) const = default;
    };

    // What a line's picks were made for: its points, and the key axis' columns and whether the
    // value axis breaks the line at zero.
    struct LineMade {
        std::size_t size;
        AxisMapping::Axis key;
        bool logarithmic;
    };
    // A line drawn from the list of a SeriesData: its picks for the view, and what they were
    // made for.
    struct ListLine {
        std::optional<Made> made;
        ColumnReduction reduction;
        std::vector<Vertex> vertices;
    };
    // The line through every point of the runs shown, in list order, while some runs are hidden
    // and the runs are not apart. It is a series of its own, fed the list's shown points: a run
    // merged into the list then merges into it the same way, moving no more than that merge.
    struct ShownLine {
        explicit ShownLine(std::size_t maxPoints) : data(maxPoints) {}
        SeriesData data;
        ListLine line;
    };
    // The points of one run, in order, with a summary of their own; the keys and the colours may
    // be the first of another line's.
    struct RunLine {
        std::uint64_t number = 0;
        std::shared_ptr<std::vector<double>> x;
        std::vector<double> y;
        std::shared_ptr<std::vector<TColor>> colour;
        SeriesSummary summary;
        ColumnReduction reduction;
        std::vector<Vertex> vertices;
        std::optional<LineMade> made;
        // The points a walk that counts found for the line.
        std::size_t counted = 0;
    };
    // The lines a run's points go to: none for a hidden run; runs apart, its own; otherwise the
    // line of the runs shown while some are hidden, and its own while it stands out.
    struct Route {
        bool known = false;
        bool shown = false;
        RunLine* lines[2] = {nullptr, nullptr};
    };
    // The points the run lines were gathered from: while only points after them come, the lines
    // take in those alone.
    struct Gathered {
        std::uint64_t revision;
        std::uint64_t rewriteRevision;
        std::size_t size;
    };

    // The vertices of a line as the checks of what was drawn read them.
    static DrawnPoints drawn(const std::vector<Vertex>& vertices);
    // The points of `data`'s list to draw for the view, reduced afresh only when the view or the
    // points changed.
    static const std::vector<Vertex>& vertices(const SeriesData& data, ListLine& line,
                                               const AxisMapping& mapping);
    // The run lines, gathered again when the points or the runs changed; only the new points'
    // runs take them in when points were only appended, or one run's points merged in after
    // its own. gather() settles the line of the runs shown as well.
    void gather();
    // Takes in the points of the series' last merge, and those appended after it, if those are
    // all that came since the lines were gathered and each goes at the end of its lines; false
    // if the lines must be gathered afresh (some may then hold points already).
    bool takeMerged(const Gathered& now);
    // The one run every point belongs to, shown runs apart; nothing when there are others.
    std::optional<std::uint64_t> onlyRun() const;
    // Sorts points [from, to) into the lines they go to; `count` only counts them into the
    // lines' sizes, for a walk that then reserves.
    void route(std::size_t from, std::size_t to, bool count);
    // The lines of every run, and the line of the runs shown, gathered at once from the ordered
    // list, its stretches on the frame threads, where every point is in the list; false, with
    // nothing done, where one walk is the way.
    bool splitRuns();
    // The line of the runs shown, for splitRuns(): where its points are of one colour, the
    // threads write them straight into its room, and take them in there.
    void splitShown(const SeriesPoints& list, FrameThreads& threads);
    // Hands point i of the series to the line of the runs shown; flushShown() adds those handed
    // over since the last flush, and merges them in where they land among its points.
    void toShown(const SeriesPoints& list, std::size_t i, bool settled);
    void flushShown();
    // A new line for the run of this number.
    RunLine* lineFor(std::uint64_t number);
    // Where the points of the run of this number go, worked out at its first point.
    Route& routeOf(std::uint64_t number);
    // Appends a point to the line; its key and colour are found where the line shares those of
    // another, as far as they are the same.
    void append(RunLine& line, double x, double y, TColor colour);
    // Brings the line's summary in line with its points; `pages` as for SeriesSummary::update.
    static void summarise(RunLine& line,
                          SeriesSummary::FreshPages pages = SeriesSummary::FreshPages::Ahead);
    bool isHidden(std::uint64_t run) const;
    bool standsOut(std::uint64_t run) const;
    // What drawing a line works in: kept from frame to frame, one for each thread that draws.
    struct Scratch {
        std::vector<QPointF> pixels;
        std::vector<QPointF> line;
        // Where the line is drawn into a layer, the layer's marks of what was drawn on.
        TileMarks* marks = nullptr;
    };
    // The lines of one frame with runs apart, in the order they are drawn, with whether each is
    // faded.
    struct Drawn {
        RunLine* line;
        bool faded;
    };
    // Whether runs that stand out fade the others: some of them are shown.
    bool fades() const;
    // order_ for this frame's run lines.
    void orderRuns();
    // For a series drawn with the one before it: gathers and orders its run lines, or says no
    // when it draws no run lines apart this frame.
    bool prepareRuns();
    // The series right after this one on its layer that draw under the same clip, in order.
    std::vector<SeriesPlottable*> followers() const;
    // Draws order_, on several threads where the painter allows it, together with the run lines
    // of the series after it that draw theirs too: one pass for all of them, which then draw
    // nothing themselves.
    void drawRuns(QPainter* painter, const AxisMapping& mapping);
    void drawRun(QPainter* painter, RunLine& run, const AxisMapping& mapping, bool faded,
                 bool shaded, Scratch& scratch);
    void drawLine(QPainter* painter, const std::vector<Vertex>& points, const AxisMapping& mapping,
                  bool faded, Scratch& scratch, std::uint64_t shadeOf = 0);

    const SeriesData& data_;
    const FrameInputs& frame_;
    // The one line through the series' own points.
    ListLine own_;
    std::vector<std::uint64_t> emphasis_;
    QColor fadeTo_ = Qt::white;
    std::vector<std::uint64_t> hidden_;
    bool apart_ = false;
    // The keys and the colours of the run lines; runs that share their steps share their keys,
    // and runs of one colour their colours.
    std::vector<std::shared_ptr<std::vector<double>>> keys_;
    std::vector<std::shared_ptr<std::vector<TColor>>> colours_;
    // The runs standing out or, runs apart, every run shown, by ascending number.
    std::vector<std::unique_ptr<RunLine>> runLines_;
    // Every point of a run shown, while some are hidden and the runs are not apart; the points
    // handed to it and not yet added, all of `shownColour_`.
    std::unique_ptr<ShownLine> shown_;
    std::vector<model::RunPoint> shownBlock_;
    TColor shownColour_ = 0;
    // Runs apart with every point of one run: the run, drawn from the series' own points.
    std::optional<std::uint64_t> listRun_;
    // What the run lines were gathered from; nothing after a change of the runs or the mode.
    std::optional<Gathered> gathered_;
    std::size_t fullGathers_ = 0;
    // Below this many points, one walk gathers or summarises the lines sooner than the threads.
    static constexpr std::size_t kSplitLeast = 1 << 16;
    // Where the points of each run go, by number, for the points that come later.
    static constexpr std::uint64_t kNearRuns = 1 << 16;
    std::vector<Route> nearRoutes_;
    std::map<std::uint64_t, Route> farRoutes_;
    // Scratch of draw(), kept so that a frame reuses the last one's storage.
    std::vector<Scratch> scratch_;
    // The series before this one on the layer drew this one's lines with its own this frame.
    bool drawnBefore_ = false;
    std::vector<Drawn> order_;
    std::vector<std::size_t> weights_;
};

} // namespace chart
