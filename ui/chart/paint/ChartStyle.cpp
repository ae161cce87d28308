/*
 * Derives a chart's colours and pens from a palette, testing text against its background by
 * relative luminance. The constructor settles every colour once, replacing a text colour that
 * falls short with black or white; applyTo then hands the stored results to the plot. The static
 * functions depend on their arguments alone, so the legend can use them for its rows without a
 * style object. Contrast ignores alpha, which is why backgrounds are made opaque before anything
 * is measured on them.
 */
#include "ChartStyle.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace chart {

namespace {

constexpr double kMinTextContrast = 4.5;

// Undoes the sRGB transfer curve for a channel in 0 to 1, since luminance has to be summed from
// linear light.
double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

// `share` is the part taken from `a`, so 0.3 gives 30% of `a` and 70% of `b`; the result is opaque
// whatever the inputs' alpha.
QColor mix(const QColor& a, const QColor& b, double share) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(static_cast<float>(x.redF() * share + y.redF() * (1 - share)),
                            static_cast<float>(x.greenF() * share + y.greenF() * (1 - share)),
                            static_cast<float>(x.blueF() * share + y.blueF() * (1 - share)));
}

// The order of the arguments does not matter. The 0.05 keeps black from dividing by zero: white on
// black gives 1.05 / 0.05 = 21.
double ratio(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor opaque(QColor c) {
    c.setAlpha(255);
    return c;
}

} // namespace

double ChartStyle::contrast(const QColor& a, const QColor& b) {
    return ratio(luminance(a), luminance(b));
}

bool ChartStyle::reads(const QColor& text, const QColor& background) {
    return contrast(text, background) >= kMinTextContrast;
}

QColor ChartStyle::backgroundFor(const QColor& base, const QList<QColor>& texts) {
    // Each colour once, with the number of texts in it: a legend of points has few colours.
    QList<std::pair<double, int>> luminances;
    for (const QColor& text : texts) {
        const double l = luminance(text);
        // Exact comparison is enough: equal colours give equal luminances, and different colours
        // that share one have the same contrast with any background.
        const auto same = std::find_if(luminances.begin(), luminances.end(),
                                       [l](const auto& e) { return e.first == l; });
        if (same == luminances.end())
            luminances.append({l, 1});
        else
            ++same->second;
    }
    const auto reading = [&luminances](const QColor& background) {
        const double lb = luminance(background);
        int count = 0;
        for (const auto& [l, n] : luminances)
            if (ratio(l, lb) >= kMinTextContrast)
                count += n;
        return count;
    };
    // The most texts reading, then the fewest steps away from `base`.
    const QColor start = opaque(base);
    const int total = static_cast<int>(texts.size());
    QColor best = start;
    int bestCount = reading(start);
    int bestStep = 0;
    constexpr int kSteps = 255;
    for (const QColor end : {QColor(Qt::black), QColor(Qt::white)})
        for (int step = 1; step <= kSteps; ++step) {
            // Once every text reads, only a smaller step could still win, so the white pass stops
            // where the black one succeeded. With no texts both counts are 0 and `base` comes
            // back, made opaque.
            if (bestCount == total && (bestStep == 0 || step >= bestStep))
                break;
            // In the eight bits a channel is painted in.
            const QColor shade = QColor::fromRgb(mix(end, start, double(step) / kSteps).rgb());
            const int count = reading(shade);
            // On equal counts the start beats any shade, and black beats white at the same step.
            if (count > bestCount || (count == bestCount && step < bestStep)) {
                best = shade;
                bestCount = count;
                bestStep = step;
            }
        }
    return best;
}

QColor ChartStyle::strongest(const QColor& colour) {
    // The contrasts with black and with white multiply to 21, so the larger is at least the square
    // root of 21, about 4.58. A tie goes to black.
    return contrast(Qt::black, colour) >= contrast(Qt::white, colour) ? QColor(Qt::black)
                                                                      : QColor(Qt::white);
}

QColor ChartStyle::readable(const QColor& preferred, const QColor& background) {
    return reads(preferred, background) ? preferred : strongest(background);
}

QColor ChartStyle::faded(const QColor& colour, const QColor& background) {
    // The 2 rounds to nearest: 255 over 0 gives 257 / 4 = 64.
    const auto mix = [](int c, int b) { return (c + 3 * b + 2) / 4; };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

QColor ChartStyle::runShade(const QColor& colour, std::uint64_t run) {
    // Run 0 must leave before the subtraction, which would wrap around and pick the darkest shade.
    // Runs 1 and 5 both reach the default case.
    if (run == 0)
        return colour;
    switch ((run - 1) % 4) {
    case 1:
        return colour.darker(160);
    case 2:
        return colour.lighter(150);
    case 3:
        return colour.darker(250);
    default:
        return colour;
    }
}

QColor ChartStyle::toQColor(TColor colour) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | colour));
}

int ChartStyle::linePixels(qreal devicePixelRatio) {
    // A ratio of 1.25 gives 1 pixel and 1.5 gives 2; ratios below 0.5 still give 1.
    return std::max(1, static_cast<int>(std::lround(devicePixelRatio)));
}

// Members are initialised in the order the header declares them, and several read earlier ones:
// the text needs its background, the grid needs both. Keep that order when adding or moving a
// colour.
ChartStyle::ChartStyle(const QPalette& palette, qreal devicePixelRatio)
    : background_(opaque(palette.color(QPalette::Window))),
      text_(readable(palette.color(QPalette::WindowText), background_)),
      grid_(mix(text_, background_, 0.3)), legendBackground_(opaque(palette.color(QPalette::Base))),
      legendFrame_(
          mix(readable(palette.color(QPalette::Text), legendBackground_), legendBackground_, 0.6)),
      toolTipBackground_(opaque(palette.color(QPalette::ToolTipBase))),
      toolTipText_(readable(palette.color(QPalette::ToolTipText), toolTipBackground_)),
      highlight_(palette.color(QPalette::Highlight)), linePixels_(linePixels(devicePixelRatio)) {}

QPen ChartStyle::pen(const QColor& colour, Qt::PenStyle style) const {
    QPen p(colour, linePixels_, style, Qt::SquareCap);
    // Cosmetic, so that a painter's scaling does not change the width.
    p.setCosmetic(true);
    return p;
}

void ChartStyle::applyTo(QCustomPlot& plot, QCPTextElement& title) const {
    plot.setBackground(background_);
    title.setTextColor(text_);
    // Covers the axes of the plot's first axis rect only; that rect and the legend must exist.
    for (QCPAxis* axis : plot.axisRect()->axes()) {
        axis->setBasePen(pen(text_));
        axis->setTickPen(pen(text_));
        axis->setSubTickPen(pen(text_));
        axis->setTickLabelColor(text_);
        axis->setLabelColor(text_);
        axis->grid()->setPen(pen(grid_, Qt::DotLine));
        axis->grid()->setSubGridPen(pen(grid_, Qt::DotLine));
        axis->grid()->setZeroLinePen(pen(grid_));
    }
    plot.legend->setBorderPen(pen(legendFrame_));
    QColor band = highlight_;
    // Mostly transparent, so the curves stay visible under the zoom band.
    band.setAlpha(60);
    plot.selectionRect()->setPen(pen(highlight_, Qt::DashLine));
    plot.selectionRect()->setBrush(band);
}

} // namespace chart
