#include "ChartTicker.h"

#include "ChartNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace chart {

namespace {

// Neighbouring ticks must be this many representable doubles apart at least, so that each
// is a different number once rounded to the step.
constexpr double kMinStepUlps = 4;
// Room between neighbouring labels, and how often the step may widen to make it.
constexpr int kLabelGapPixels = 8;
constexpr int kMaxWidenings = 8;

double niceStep(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
        if (mantissa * magnitude >= raw)
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

// The steps a crowded axis widens through: the usual 1, 2, 2.5 and 5, and 4 between the last two
// so that a short axis keeps two labels rather than one.
constexpr double kWideningMantissas[] = {1, 2, 2.5, 4, 5, 10};

double widerStep(double step, int direction) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / magnitude;
    const auto* at = std::min_element(
        std::begin(kWideningMantissas), std::end(kWideningMantissas) - 1,
        [&](double a, double b) { return std::abs(a - mantissa) < std::abs(b - mantissa); });
    if (direction > 0)
        return at[1] * magnitude;
    return at == std::begin(kWideningMantissas) ? 0.5 * magnitude : at[-1] * magnitude;
}

// The ticks of a logarithmic axis, densest first: 1, 2 and 5 in every decade, 1 in every
// decade, then 1 in every 2nd, 5th, 10th, 20th ... decade.
struct DecadeTicks {
    int mantissas; // 3: 1, 2 and 5; 1: just 1
    double decades;
};

DecadeTicks sparser(DecadeTicks t) {
    if (t.mantissas == 3)
        return {1, 1};
    return {1, niceStep(t.decades * 1.5)};
}

// The ticks of `t` inside [lower, upper] (decimal logarithms): where they stand in decades, and
// the values they name.
struct Decades {
    QVector<double> positions;
    QVector<double> values;
};

Decades decadeTicks(DecadeTicks t, double lower, double upper) {
    static const double kMantissas[] = {1, 2, 5};
    Decades made;
    const double first = std::floor(lower / t.decades) * t.decades;
    for (double k = first; k <= upper; k += t.decades) {
        for (int m = 0; m < t.mantissas; ++m) {
            const double position = k + std::log10(kMantissas[m]);
            const double value = kMantissas[m] * std::pow(10.0, k);
            if (position >= lower && position <= upper && std::isfinite(value) && value > 0) {
                made.positions.append(position);
                made.values.append(value);
            }
        }
        if (made.positions.size() > 10'000)
            break; // a step far below what an axis can show; never happens with a sane range
    }
    return made;
}

} // namespace

ChartTicker::ChartTicker(const QCPAxis* axis) : axis_(axis) {
    setTickCount(5);
}

void ChartTicker::setScale(AxisScale scale) {
    scale_ = scale;
    made_.reset();
    widths_.clear();
}

int ChartTicker::axisLength() const {
    if (axis_ == nullptr || axis_->axisRect() == nullptr)
        return 0;
    return axis_->orientation() == Qt::Horizontal ? axis_->axisRect()->width()
                                                  : axis_->axisRect()->height();
}

void ChartTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                           int precision, QVector<double>& ticks, QVector<double>* subTicks,
                           QVector<QString>* tickLabels) {
    // The chart widget's locale omits group separators; the legend and tooltip do not.
    Q_UNUSED(locale)
    Q_UNUSED(formatChar)
    Q_UNUSED(precision)
    const int length = axisLength();
    // Bit for bit: a range that differs in the last place may round to other labels.
    const bool same = made_ &&
                      std::memcmp(&made_->range.lower, &range.lower, sizeof(double)) == 0 &&
                      std::memcmp(&made_->range.upper, &range.upper, sizeof(double)) == 0 &&
                      made_->length == length;
    if (!same) {
        Ticks made;
        if (scale_.logarithmic()) {
            made = logarithmicTicks(range, length);
        } else if (scale_.exponent() == 0) {
            made = linearTicks(range, range, length);
        } else {
            made =
                linearTicks(QCPRange(scale_.fromUnits(range.lower), scale_.fromUnits(range.upper)),
                            range, length);
        }
        made_ = Made{range, length, step_, std::move(made)};
    }
    step_ = made_->step;
    ticks = made_->ticks.ticks;
    if (subTicks)
        *subTicks = made_->ticks.subTicks;
    if (tickLabels)
        *tickLabels = made_->ticks.labels;
}

ChartTicker::Ticks ChartTicker::linearTicks(const QCPRange& values, const QCPRange& units,
                                            int length) {
    Ticks made;
    double step = getTickStep(values);
    QVector<double> all;
    QVector<double> visible;
    // Wider steps until the labels stand clear of each other on the axis, while two ticks at
    // least still show.
    for (int attempt = 0;; ++attempt) {
        QVector<double> candidates = createTickVector(step, values);
        trimTicks(values, candidates, true);
        QVector<double> shown = candidates;
        trimTicks(values, shown, false);
        if (attempt > 0 && shown.size() < 2) {
            step_ = step = widerStep(step, -1);
            break;
        }
        all = std::move(candidates);
        visible = std::move(shown);
        made.labels = numbers::tickTexts(visible, step_, QLocale());
        double pixelsApart = scale_.toUnits(step_) / units.size() * length;
        if (scale_.logarithmic()) {
            // Round steps of the values lie closer together towards the upper end.
            double apart = std::numeric_limits<double>::infinity();
            for (qsizetype i = 1; i < visible.size(); ++i)
                apart =
                    std::min(apart, scale_.toUnits(visible[i]) - scale_.toUnits(visible[i - 1]));
            pixelsApart = apart / units.size() * length;
        }
        if (attempt >= kMaxWidenings || labelsFit(pixelsApart, length, made.labels) || !(step > 0))
            break;
        step_ = step = widerStep(step, +1);
    }
    QVector<double> sub =
        all.isEmpty() ? QVector<double>() : createSubTickVector(getSubTickCount(step), all);
    trimTicks(values, sub, false);
    made.ticks = std::move(visible);
    made.subTicks = std::move(sub);
    if (scale_.exponent() != 0 || scale_.logarithmic()) {
        for (double& t : made.ticks)
            t = scale_.toUnits(t);
        for (double& t : made.subTicks)
            t = scale_.toUnits(t);
    }
    return made;
}

ChartTicker::Ticks ChartTicker::logarithmicTicks(const QCPRange& units, int length) {
    const double lower = std::min(units.lower, units.upper);
    const double upper = std::max(units.lower, units.upper);
    const QCPRange shown(scale_.fromUnits(lower), scale_.fromUnits(upper));
    // The decades the values span.
    const double first = std::log10(shown.lower);
    const double last = std::log10(shown.upper);
    // The ticks of a density, placed in the axis' units.
    const auto place = [&](DecadeTicks t) {
        Decades d = decadeTicks(t, first, last);
        for (qsizetype i = 0; i < d.values.size(); ++i)
            d.positions[i] = scale_.toUnits(d.values[i]);
        return d;
    };
    DecadeTicks t{3, 1};
    Decades ticks = place(t);
    // Within a decade or so, 1, 2 and 5 leave too few ticks: round steps of the values instead.
    if (ticks.positions.size() < 3)
        return linearTicks(shown, units, length);
    // Start from a density a legible axis could hold, then thin out until the labels fit.
    while (ticks.positions.size() > 4 * tickCount() + 4) {
        t = sparser(t);
        ticks = place(t);
    }
    Ticks made;
    for (int attempt = 0;; ++attempt) {
        made.ticks = ticks.positions;
        made.labels = numbers::logTickTexts(ticks.values, QLocale());
        double apart = std::numeric_limits<double>::infinity();
        for (qsizetype i = 1; i < ticks.positions.size(); ++i)
            apart = std::min(apart, ticks.positions[i] - ticks.positions[i - 1]);
        const double pixelsApart = apart / (upper - lower) * length;
        if (attempt >= 2 * kMaxWidenings || labelsFit(pixelsApart, length, made.labels))
            break;
        const DecadeTicks next = sparser(t);
        Decades fewer = place(next);
        if (fewer.positions.size() < 2)
            break;
        t = next;
        ticks = std::move(fewer);
    }
    step_ = 0;
    return made;
}

bool ChartTicker::labelsFit(double pixelsApart, int length, const QVector<QString>& labels) {
    if (axis_ == nullptr || labels.size() < 2 || length <= 0)
        return true;
    const bool horizontal = axis_->orientation() == Qt::Horizontal;
    const QFontMetrics metrics(axis_->tickLabelFont());
    int needed = metrics.height();
    if (horizontal)
        for (const QString& label : labels)
            needed = std::max(needed, labelWidth(metrics, label));
    return pixelsApart >= needed + kLabelGapPixels;
}

int ChartTicker::labelWidth(const QFontMetrics& metrics, const QString& label) {
    constexpr qsizetype kMaxKept = 512;
    if (const auto found = widths_.constFind(label); found != widths_.constEnd())
        return *found;
    if (widths_.size() >= kMaxKept)
        widths_.clear();
    const int width = metrics.horizontalAdvance(label);
    widths_.insert(label, width);
    return width;
}

double ChartTicker::getTickStep(const QCPRange& range) {
    const double lower = std::min(range.lower, range.upper);
    const double upper = std::max(range.lower, range.upper);
    const double largest = std::max(std::abs(lower), std::abs(upper));
    // Halves throughout, so that a range of ±1e308 does not overflow.
    const double halfSpread = upper * 0.5 - lower * 0.5;
    // The spacing of doubles just below the largest value, which is finite even at the largest
    // double.
    const double ulp = largest - std::nextafter(largest, 0.0);
    const double raw = std::max(halfSpread / (tickCount() * 0.5), kMinStepUlps * ulp);
    if (!std::isfinite(raw) || raw <= 0) {
        step_ = 0;
        return 0;
    }
    step_ = niceStep(raw);
    if (!std::isfinite(step_))
        step_ = raw;
    return step_;
}

QVector<double> ChartTicker::createTickVector(double tickStep, const QCPRange& range) {
    QVector<double> ticks;
    const double lower = std::min(range.lower, range.upper);
    const double upper = std::max(range.lower, range.upper);
    if (!(tickStep > 0) || !std::isfinite(lower) || !std::isfinite(upper)) {
        if (std::isfinite(lower))
            ticks.append(lower);
        return ticks;
    }
    // One tick beyond each end, which the axis trims after placing its sub-ticks.
    const double first = std::floor(lower / tickStep);
    const double last = std::ceil(upper / tickStep);
    for (double k = first; k <= last && k + 1 != k; ++k) {
        // Multiples of the step, so that zero is exactly zero; + 0.0 turns -0 into 0.
        const double tick = k * tickStep + 0.0;
        if (std::isfinite(tick) && (ticks.isEmpty() || tick > ticks.back()))
            ticks.append(tick);
        if (ticks.size() > 4 * tickCount() + 4)
            break; // a step below what k can count in; never happens with a sane step
    }
    return ticks;
}

QVector<QString> ChartTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                                QChar formatChar, int precision) {
    Q_UNUSED(formatChar)
    Q_UNUSED(precision)
    return numbers::tickTexts(ticks, step_, locale);
}

} // namespace chart
