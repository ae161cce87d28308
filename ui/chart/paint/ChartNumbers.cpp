#include "ChartNumbers.h"

#include <algorithm>
#include <cmath>

namespace chart::numbers {

namespace {

// Digits a double holds for sure, and the most decimals a plain label may have.
constexpr int kSignificantDigits = 15;
constexpr int kMaxPlainDecimals = 6;
constexpr int kMaxScientificDecimals = 16;

int decimalExponent(double value) {
    return value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::abs(value))));
}

bool neighboursDiffer(const QVector<QString>& texts) {
    return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
}

QVector<QString> format(const QVector<double>& ticks, const QLocale& locale, char form,
                        int decimals) {
    QVector<QString> texts;
    texts.reserve(ticks.size());
    for (double tick : ticks)
        texts.append(locale.toString(tick, form, decimals));
    return texts;
}

} // namespace

QString valueText(double value, const QLocale& locale) {
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return locale.toString(value, 'g', kSignificantDigits);
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QVector<QString> tickTexts(const QVector<double>& ticks, double step, const QLocale& locale) {
    if (ticks.isEmpty())
        return {};
    double largest = 0;
    for (double tick : ticks)
        largest = std::max(largest, std::abs(tick));
    const int stepExponent = step > 0 && std::isfinite(step) ? decimalExponent(step) : 0;
    // A step of 2.5·10^k needs one decimal more than its exponent says.
    const double stepMantissa = step / std::pow(10.0, stepExponent);
    const int extra = std::abs(stepMantissa - std::round(stepMantissa)) > 1e-9 ? 1 : 0;

    const int integerDigits = largest < 1 ? 1 : decimalExponent(largest) + 1;
    for (int decimals = std::max(0, extra - stepExponent);
         decimals <= kMaxPlainDecimals && integerDigits + decimals <= kSignificantDigits;
         ++decimals) {
        QVector<QString> texts = format(ticks, locale, 'f', decimals);
        if (neighboursDiffer(texts))
            return texts;
    }
    // Scientific: as many mantissa digits as tell the step apart from the largest value, and as
    // many as a double has at most.
    QVector<QString> texts;
    for (int decimals =
             std::clamp(decimalExponent(largest) - stepExponent + extra, 0, kMaxScientificDecimals);
         decimals <= kMaxScientificDecimals; ++decimals) {
        texts = format(ticks, locale, 'e', decimals);
        if (neighboursDiffer(texts))
            break;
    }
    return texts;
}

QVector<QString> logTickTexts(const QVector<double>& ticks, const QLocale& locale) {
    // As plain labels go: no more decimals than a plain label may have, no more digits than a
    // double holds for sure.
    const bool plain = std::all_of(ticks.begin(), ticks.end(), [](double t) {
        return t >= std::pow(10.0, -kMaxPlainDecimals) && t < std::pow(10.0, kSignificantDigits);
    });
    QVector<QString> texts;
    texts.reserve(ticks.size());
    for (const double tick : ticks)
        texts.append(plain ? locale.toString(tick, 'f', std::max(0, -decimalExponent(tick)))
                           : locale.toString(tick, 'e', 0));
    return texts;
}

} // namespace chart::numbers
