// How the values of one axis become the units the chart library's axis holds: on a linear axis
// the values themselves, or divided by a power of two when their range lies beyond the library's
// limits (about ±1e250, and spans above about 1e-280); on a logarithmic axis the decimal
// logarithms of the values over a reference value near them, so that every decade is equally
// long, the library's axis stays linear, and a range much narrower than a decade keeps the
// precision of its values.
#pragma once

#include <algorithm>
#include <cmath>

namespace chart {

enum class AxisKind { Linear, Logarithmic };

class AxisScale {
public:
    AxisScale() = default;
    // Logarithmic, in decades from `reference` (above zero).
    static AxisScale logarithmicFrom(double reference) {
        AxisScale scale;
        scale.kind_ = AxisKind::Logarithmic;
        scale.reference_ = reference;
        return scale;
    }

    // A linear scale whose units hold [lower, upper] well inside the library's limits: the values
    // themselves wherever they fit, which is every range a run gives.
    static AxisScale linearFor(double lower, double upper) {
        const double largest = std::max(std::abs(lower), std::abs(upper));
        const double spread = upper - lower;
        if (!(largest > kLargestPlain) && !(spread < kSmallestPlainSpread))
            return {};
        AxisScale scale;
        scale.exponent_ = largest > 0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
        return scale;
    }

    AxisKind kind() const { return kind_; }
    bool logarithmic() const { return kind_ == AxisKind::Logarithmic; }
    // The power of two a linear axis divides its values by.
    int exponent() const { return exponent_; }
    // The value a logarithmic axis counts its decades from.
    double reference() const { return reference_; }

    // A value in units: not finite where the axis cannot show it (at or below zero on a
    // logarithmic axis).
    double toUnits(double value) const {
        if (kind_ == AxisKind::Logarithmic) {
            if (!(value > 0))
                return std::nan("");
            // Over the reference, precise however many digits the two share; apart where the
            // quotient would overflow or vanish.
            const double ratio = value / reference_;
            return std::isfinite(ratio) && ratio > 0 ? std::log10(ratio)
                                                     : std::log10(value) - std::log10(reference_);
        }
        return exponent_ == 0 ? value : std::ldexp(value, -exponent_);
    }
    double fromUnits(double units) const {
        if (kind_ == AxisKind::Logarithmic) {
            const double times = std::pow(10.0, units);
            const double value = reference_ * times;
            return std::isfinite(times) && value != 0
                       ? value
                       : std::pow(10.0, units + std::log10(reference_));
        }
        return exponent_ == 0 ? units : std::ldexp(units, exponent_);
    }

    // Whether the axis shows this value at all.
    bool shows(double value) const { return kind_ == AxisKind::Linear || value > 0; }

    bool operator==(const AxisScale&) const = default;

private:
    // Well inside the library's limits, so that zooming out or scrolling a little from a range of
    // plain values keeps them plain.
    static constexpr double kLargestPlain = 1e200;
    static constexpr double kSmallestPlainSpread = 1e-200;

    AxisKind kind_ = AxisKind::Linear;
    int exponent_ = 0;
    double reference_ = 1;
};

} // namespace chart
