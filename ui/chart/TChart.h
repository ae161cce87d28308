// A flat line chart with a title, automatic axes, a legend at the right, zoom and scroll by mouse;
// it owns its TLineSeries in creation order and redraws once control returns to the event loop.
#pragma once

#include "ChartStyle.h"
#include "LegendRow.h"

#include <QList>
#include <QLocale>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <optional>
#include <qcustomplot.h>
#include <utility>
#include <vector>

class TLineSeries;

namespace chart {
class ChartLegend;
class ChartToolTip;
class ChartTitle;
class OpaquePaintBuffer;
} // namespace chart

class TChart : public QCustomPlot {
    Q_OBJECT
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    int seriesCount() const { return static_cast<int>(series_.size()); }
    // In creation order; series(0) is the chart's first series.
    TLineSeries* series(int index) const { return series_.at(static_cast<std::size_t>(index)); }

    QString titleText() const;
    void setTitleText(const QString& text);

    // What a person calls the chart: the text of the label above it; the object name until set.
    QString caption() const;
    void setCaption(const QString& caption) { caption_ = caption; }

    // The rows of the legend as of its last layout: one per series when there are two or more
    // series, else one per point, as many as fit.
    QList<chart::LegendRow> legendRows() const;

    // Empties every series (the legend with them) and lets the axes follow the data again.
    void clear();

    // Whether the axes follow the data, as they do until the user zooms or scrolls.
    bool isAutoRange() const { return autoRange_; }
    void restoreAutoRange();

    // The text shown when the mouse rests at `pos`: the chart, the series, the step and load of
    // the nearest point of a curve passing near it, or nothing.
    QString toolTipAt(const QPoint& pos) const;
    chart::ChartToolTip* toolTip() const { return toolTip_; }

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
    friend class TLineSeries;
    void adopt(TLineSeries* series);
    void seriesChanged();

    // Draws the chart once the event loop runs, unless a replot has drawn it by then.
    void requestReplot();
    void prepareReplot();
    void settleLayout();
    void applyStyle();
    void preparePaintBuffer();
    chart::OpaquePaintBuffer* opaqueBuffer() const;
    void fitAxes();
    void updateLegend(int fit);
    int legendRowsThatFit() const;
    void finishDrag(const QRect& rect, QMouseEvent* event);
    void drawZoomedMark(QPainter& painter);
    void panTo(const QPoint& pos);

    // The library's axisRect() builds a list of every axis rect on each call; the chart has one.
    QCPAxisRect* const plotArea_;
    std::vector<TLineSeries*> series_;
    chart::ChartTitle* title_;
    QCPLayoutGrid* side_;
    chart::ChartLegend* legend_;
    chart::ChartToolTip* toolTip_;
    std::optional<chart::ChartStyle> style_;
    qint64 stylePalette_ = 0;
    qreal styleRatio_ = 0;
    // What the legend and the description were last made from: the points of each series, the
    // legend's room and the locale. Most frames change none of them.
    struct Shown {
        std::vector<std::pair<const TLineSeries*, std::uint64_t>> revisions;
        int legendRows = 0;
        QLocale locale;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
    // What the rows of a one-series legend, one a point, were made from.
    struct PointRows {
        const TLineSeries* series = nullptr;
        std::uint64_t rewriteRevision = 0;
        std::size_t shown = 0;
        QLocale locale;
        bool operator==(const PointRows&) const = default;
    };
    std::optional<PointRows> pointRows_;
    QString description_;
    // The plot area the axes made their ticks for, while a replot's layout is still to be
    // checked against it.
    std::optional<QRect> tickedArea_;
    bool replotRequested_ = false;
    QStaticText zoomedMark_;
    std::optional<QFont> zoomedFor_;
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
