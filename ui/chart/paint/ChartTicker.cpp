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

} // namespace

ChartTicker::ChartTicker(const QCPAxis* axis) : axis_(axis) {
    setTickCount(5);
}

void ChartTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                           int precision, QVector<double>& ticks, QVector<double>* subTicks,
                           QVector<QString>* tickLabels) {
    // The chart widget's locale omits group separators; the legend and tooltip do not.
    Q_UNUSED(locale)
    Q_UNUSED(formatChar)
    Q_UNUSED(precision)
    const bool laidOut = axis_ != nullptr && axis_->axisRect() != nullptr;
    const int length = !laidOut                                 ? 0
                       : axis_->orientation() == Qt::Horizontal ? axis_->axisRect()->width()
                                                                : axis_->axisRect()->height();
    const QFont font = axis_ != nullptr ? axis_->tickLabelFont() : QFont();
    if (sameAsMade(range, length, font)) {
        step_ = made_->step;
        ticks = made_->ticks;
        if (subTicks)
            *subTicks = made_->subTicks;
        if (tickLabels)
            *tickLabels = made_->labels;
        return;
    }
    double step = getTickStep(range);
    QVector<double> visible;
    QVector<QString> labels;
    // Wider steps until the labels stand clear of each other on the axis, while two ticks at
    // least still show.
    for (int attempt = 0;; ++attempt) {
        QVector<double> all = createTickVector(step, range);
        trimTicks(range, all, true);
        QVector<double> shown = all;
        trimTicks(range, shown, false);
        if (attempt > 0 && shown.size() < 2) {
            step_ = step = widerStep(step, -1);
            break;
        }
        ticks = std::move(all);
        visible = std::move(shown);
        labels = numbers::tickTexts(visible, step_, QLocale());
        if (attempt >= kMaxWidenings || labelsFit(range, labels) || !(step > 0))
            break;
        step_ = step = widerStep(step, +1);
    }
    QVector<double> sub =
        ticks.isEmpty() ? QVector<double>() : createSubTickVector(getSubTickCount(step), ticks);
    trimTicks(range, sub, false);
    ticks = visible;
    if (subTicks)
        *subTicks = sub;
    if (tickLabels)
        *tickLabels = labels;
    made_ = Made{range, tickCount(), length, font, QLocale(), step_, ticks, sub, labels};
}

bool ChartTicker::sameAsMade(const QCPRange& range, int length, const QFont& font) const {
    // Bit for bit: a range that differs in the last place may round to other labels.
    return made_ && std::memcmp(&made_->range.lower, &range.lower, sizeof(double)) == 0 &&
           std::memcmp(&made_->range.upper, &range.upper, sizeof(double)) == 0 &&
           made_->tickCount == tickCount() && made_->length == length && made_->font == font &&
           made_->locale == QLocale();
}

bool ChartTicker::labelsFit(const QCPRange& range, const QVector<QString>& labels) const {
    if (axis_ == nullptr || labels.size() < 2 || axis_->axisRect() == nullptr)
        return true;
    const bool horizontal = axis_->orientation() == Qt::Horizontal;
    const int length = horizontal ? axis_->axisRect()->width() : axis_->axisRect()->height();
    if (length <= 0)
        return true;
    const QFontMetrics metrics(axis_->tickLabelFont());
    if (widthsFont_ != axis_->tickLabelFont()) {
        widthsFont_ = axis_->tickLabelFont();
        widths_.clear();
    }
    int needed = metrics.height();
    if (horizontal)
        for (const QString& label : labels)
            needed = std::max(needed, labelWidth(metrics, label));
    const double pixelsPerStep = step_ / range.size() * length;
    return pixelsPerStep >= needed + kLabelGapPixels;
}

int ChartTicker::labelWidth(const QFontMetrics& metrics, const QString& label) const {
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
