// Axis ticks whose labels always tell neighbours apart, written like the legend and the tooltip
// (chart::numbers), on any range: huge values with a tiny spread, near zero, ±1e300. On a linear
// axis at round steps; on a logarithmic one at 1, 2 and 5 times a power of ten, fewer where
// their labels would crowd, and at round steps again within a decade or so.
#pragma once

#include "AxisScale.h"

#include <optional>
#include <qcustomplot.h>

namespace chart {

class ChartTicker : public QCPAxisTicker {
public:
    // With an axis, ticks thin out until the labels stand clear of each other along it.
    explicit ChartTicker(const QCPAxis* axis = nullptr);

    // The axis' scale: the ranges it is asked about are in its units, and so are the ticks it
    // gives; the labels name the values. The ticks made so far are forgotten, as they must be
    // when the locale or the font of the labels changed.
    void setScale(AxisScale scale);

    // Ticks and labels for a range, as the axis asks for them; the labels are written in the
    // application's locale (QLocale()), whatever locale the axis passes.
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override;

protected:
    double getTickStep(const QCPRange& range) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                       QChar formatChar, int precision) override;

private:
    // Ticks, sub-ticks and labels, the positions in the scale's units.
    struct Ticks {
        QVector<double> ticks;
        QVector<double> subTicks;
        QVector<QString> labels;
    };
    // At round steps over the values from `values`, in units of `units`.
    Ticks linearTicks(const QCPRange& values, const QCPRange& units, int length);
    Ticks logarithmicTicks(const QCPRange& units, int length);
    // Whether labels stand clear of each other with their ticks `pixelsApart`.
    bool labelsFit(double pixelsApart, int length, const QVector<QString>& labels);
    int axisLength() const;

    // Widths of the labels measured so far: an axis shows the same few labels frame after frame.
    int labelWidth(const QFontMetrics& metrics, const QString& label);
    QHash<QString, int> widths_;

    const QCPAxis* axis_;
    AxisScale scale_;
    double step_ = 0;
    // The ticks of the range and axis length last asked about: a replot lays the chart out
    // twice, and most frames keep an axis as it was.
    struct Made {
        QCPRange range;
        int length = 0;
        double step = 0;
        Ticks ticks;
    };
    std::optional<Made> made_;
};

} // namespace chart
