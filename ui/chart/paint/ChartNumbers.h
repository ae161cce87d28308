// How the charts write numbers: one place for the legend, the tooltip and the axes, so all three
// use the user's locale with the same grouping, decimal sign and scientific form.
#pragma once

#include <QLocale>
#include <QString>
#include <QVector>

namespace chart::numbers {

// A load or step as a reader wants it: up to three decimals, no trailing zeros; scientific from
// 1e15 on, where plain digits would claim more precision than a double has.
QString valueText(double value, const QLocale& locale = QLocale());

// Labels for ticks `step` apart, in one notation for all: plain digits while the labels need no
// more than a double's 15 significant digits and few decimals, else scientific. Neighbouring
// labels always differ (given different ticks), however small the step is next to the values.
QVector<QString> tickTexts(const QVector<double>& ticks, double step,
                           const QLocale& locale = QLocale());

// Labels for ticks at 1, 2 and 5 times powers of ten, in one notation for all: each with the
// decimals it needs while all of them can be written so, else scientific.
QVector<QString> logTickTexts(const QVector<double>& ticks, const QLocale& locale = QLocale());

} // namespace chart::numbers
