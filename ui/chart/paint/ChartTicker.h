// Axis ticks at round steps whose labels always tell neighbours apart, written like the legend
// and the tooltip (chart::numbers), on any range: huge values with a tiny spread, near zero,
// ±1e300.
#pragma once

#include <optional>
#include <qcustomplot.h>

namespace chart {

class ChartTicker : public QCPAxisTicker {
public:
    // With an axis, the step widens until the labels stand clear of each other along it.
    explicit ChartTicker(const QCPAxis* axis = nullptr);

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
    bool labelsFit(const QCPRange& range, const QVector<QString>& labels) const;

    // What the ticks were last made for; a replot lays the chart out twice and most frames keep
    // an axis as it was.
    struct Made {
        QCPRange range;
        int tickCount = 0;
        int length = 0;
        QFont font;
        QLocale locale;
        double step = 0;
        QVector<double> ticks;
        QVector<double> subTicks;
        QVector<QString> labels;
    };
    bool sameAsMade(const QCPRange& range, int length, const QFont& font) const;

    // Widths of the labels measured so far, in the font they were measured in: an axis shows
    // the same few labels frame after frame.
    int labelWidth(const QFontMetrics& metrics, const QString& label) const;
    mutable QFont widthsFont_;
    mutable QHash<QString, int> widths_;

    const QCPAxis* axis_;
    double step_ = 0;
    std::optional<Made> made_;
};

} // namespace chart
