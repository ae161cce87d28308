// A flat line chart with a title, automatic axes, a legend at the right, zoom and scroll by mouse;
// it owns its TLineSeries in creation order and redraws once control returns to the event loop.
#pragma once

#include "AxisMapping.h"
#include "AxisScale.h"
#include "ChartStyle.h"
#include "FrameInputs.h"
#include "LegendRow.h"
#include "SeriesOwner.h"
#include "TLineSeries.h"
#include "ValueRange.h"

#include <QList>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcustomplot.h>
#include <vector>

namespace chart {
class ChartLegend;
class ChartTicker;
class ChartTitle;
class ChartToolTip;
class OpaquePaintBuffer;
class SeriesPlottable;
} // namespace chart

class TChart : public QCustomPlot, public chart::SeriesOwner {
    Q_OBJECT
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    int seriesCount() const { return static_cast<int>(series_.size()); }
    // In creation order; series(0) is the chart's first series.
    TLineSeries* series(int index) const {
        return series_.at(static_cast<std::size_t>(index)).get();
    }
    // What draws series(index).
    const chart::SeriesPlottable& plottable(int index) const {
        return *plottables_.at(static_cast<std::size_t>(index));
    }

    QString titleText() const;
    void setTitleText(const QString& text);

    // What a person calls the chart: the text of the label above it; the object name until set.
    QString caption() const override;
    void setCaption(const QString& caption) { caption_ = caption; }

    // The rows of the legend as of its last layout: one per series when there are two or more
    // series, else one per point, as many as fit.
    QList<chart::LegendRow> legendRows() const;

    // What a screen reader is told of the chart: a sentence for every series with points (name,
    // count, first and last point, load range), or that there are none.
    QString description() const;

    // Empties every series (the legend with them) and gives the axes back the ranges of an
    // empty chart, which follow the data again.
    void clear();

    // Whether the axes follow the data, as they do until the user zooms or scrolls.
    bool isAutoRange() const { return autoRange_; }
    void restoreAutoRange();

    // The load axis in equal steps or in decades. Logarithmic, loads at or below zero are not
    // drawn (the line breaks there); the read-out still finds them, at the axis' lower end.
    bool logarithmicLoad() const { return valueScale_.logarithmic(); }
    void setLogarithmicLoad(bool logarithmic);

    // How keys and values map to pixels in the frame last drawn.
    const chart::AxisMapping& mapping() const { return mapping_; }

    // The text shown when the mouse rests at `pos`: the chart, the series, the run, the step and
    // load of the nearest point of a curve passing near it, or nothing.
    QString toolTipAt(const QPoint& pos) const;
    // The same text about point `index` of the series' ordered list (SeriesData::list()).
    QString readOut(const TLineSeries& series, std::size_t index) const;

    // What the read-out says of the run that added a point, given its number ("run 3: N 300, C
    // 100, D 50, ph 5, t 10"): the window that keeps the runs knows. Without one, or for an
    // empty text, the read-out names no run.
    using RunText = std::function<QString(std::uint64_t run)>;
    void setRunText(RunText runText) { runText_ = std::move(runText); }
    const RunText& runText() const { return runText_; }

    // The runs whose points stand out in every series, by number; the other points are drawn
    // faded while any are named. A view only: no point changes.
    void setSelectedRuns(const std::vector<std::uint64_t>& runs);
    // Each run drawn as a curve of its own through its own points, in the series' colours with a
    // lightness of its own, instead of the one line through all points in x order (the default).
    bool runsApart() const { return runsApart_; }
    void setRunsApart(bool apart);
    // The runs whose points are not drawn, by number. A view only: the points, the axes, the
    // read-out and the exports stay as they are.
    void setHiddenRuns(const std::vector<std::uint64_t>& runs);
    const chart::ChartToolTip& toolTip() const { return *toolTip_; }

    // The colours and line widths now in use.
    const chart::ChartStyle& style() const { return *style_; }

    // What hovering over an empty part of the chart tells, once: how to zoom and scroll.
    static QString usageHint();

signals:
    // A right click without movement, at this global position: the place for the chart's menu.
    void menuRequested(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The point a read-out at a position is about: the nearest point of the curve passing
    // nearest, in a series' list.
    struct Hit {
        const TLineSeries* series;
        std::size_t index;
    };

    void adopt(TLineSeries& series) override;
    void seriesChanged(const TLineSeries& series) override;

    // Draws the chart once the event loop runs, unless a replot has drawn it by then.
    void requestReplot();
    // The frame pipeline, in order (README.md): merge waiting runs, work out the frame's inputs,
    // then bring what depends on those that changed up to date.
    void prepareReplot();
    chart::FrameInputs frameInputs() const;
    void applyStyle(unsigned changes);
    void preparePaintBuffer();
    chart::OpaquePaintBuffer* opaqueBuffer() const;
    void settleLayout();
    void fitAxes();
    void fitValueAxis();
    // Sets the axis to the automatic range of the values, and returns the scale that holds it.
    static chart::AxisScale fitAxis(QCPAxis& axis, chart::AxisKind kind,
                                    std::optional<chart::ValueRange> values);
    void applyFont();
    void updateLegend(unsigned changes);
    int legendRowsThatFit() const;
    void updateDescription();
    std::optional<Hit> hitAt(const QPoint& pos) const;
    bool showToolTip(const QPoint& pos, const QPoint& globalPos);
    void finishDrag(const QRect& rect, QMouseEvent* event);
    void drawZoomedMark(QPainter& painter);
    void panTo(const QPoint& pos);

    // The library's axisRect() builds a list of every axis rect on each call; the chart has one.
    QCPAxisRect* const plotArea_;
    std::vector<std::unique_ptr<TLineSeries>> series_;
    std::vector<chart::SeriesPlottable*> plottables_;
    chart::ChartTitle* title_;
    QCPLayoutGrid* side_;
    chart::ChartLegend* legend_;
    bool runsApart_ = false;
    chart::ChartToolTip* toolTip_;
    RunText runText_;
    QSharedPointer<chart::ChartTicker> keyTicker_;
    QSharedPointer<chart::ChartTicker> valueTicker_;
    std::optional<chart::ChartStyle> style_;
    // The scales of the two axes, as the user chose them and the data requires.
    chart::AxisScale keyScale_;
    chart::AxisScale valueScale_;
    // The inputs of the frame last prepared (the plottables draw with its scales), and how it
    // maps keys and values once laid out.
    chart::FrameInputs frame_;
    bool framed_ = false;
    chart::AxisMapping mapping_;
    QString description_;
    // Whether a replot's layout is still to be checked against the plot area the axes made
    // their ticks for (the frame's inputs).
    bool layoutToCheck_ = false;
    bool replotRequested_ = false;
    QStaticText zoomedMark_;
    QFont zoomedFont_;
    bool autoRange_ = true;
    QPoint dragStart_;
    bool panning_ = false;
    bool panMoved_ = false;
    QString caption_;
    bool hintShown_ = false;
    QPoint panStart_;
    QCPRange panKeys_;
    QCPRange panValues_;
};
