#include "ChartTicker.h"

#include "ChartNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

namespace {

// Neighbouring ticks must be this many representable doubles apart at least, so that each
// is a different number once rounded to the step.
constexpr double kMinStepUlps = 4;

double niceStep(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
        if (mantissa * magnitude >= raw)
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

} // namespace

ChartTicker::ChartTicker() {
    setTickCount(5);
}

void ChartTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                           int precision, QVector<double>& ticks, QVector<double>* subTicks,
                           QVector<QString>* tickLabels) {
    // The chart widget's locale omits group separators; the legend and tooltip do not.
    Q_UNUSED(locale)
    QCPAxisTicker::generate(range, QLocale(), formatChar, precision, ticks, subTicks, tickLabels);
}

double ChartTicker::getTickStep(const QCPRange& range) {
    const double lower = std::min(range.lower, range.upper);
    const double upper = std::max(range.lower, range.upper);
    const double largest = std::max(std::abs(lower), std::abs(upper));
    // Halves throughout, so that a range of ±1e308 does not overflow.
    const double halfSpread = upper * 0.5 - lower * 0.5;
    const double ulp = std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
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
