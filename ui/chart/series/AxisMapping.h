// Where the key and the value of a point land in the pixels of a plot area, and which key or value
// a pixel stands for, each axis linear or logarithmic. The column reduction, the nearest-point
// search and the drawing all map through it. A linear axis maps with the chart library's own
// arithmetic in its order, bit for bit, so that a curve lies exactly on the library's grid.
#pragma once

#include "AxisScale.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace chart {

class AxisMapping {
public:
    // One axis: its scale, the range in that scale's units (as the chart library's axis holds
    // it) and the pixels it spans: `origin` is the first pixel (the left or the bottom one),
    // `extent` the number of pixels.
    class Axis {
    public:
        Axis() = default;
        Axis(AxisScale scale, double lower, double upper, int origin, int extent, bool vertical,
             bool reversed)
            : scale_(scale), lower_(lower), upper_(upper), size_(upper - lower), origin_(origin),
              extent_(extent), vertical_(vertical), reversed_(reversed) {}

        const AxisScale& scale() const { return scale_; }
        double lowerUnits() const { return lower_; }
        double upperUnits() const { return upper_; }
        int extent() const { return static_cast<int>(extent_); }
        // The pixel columns the axis is cut into: its pixels, one at least.
        int columns() const { return std::max(1, extent()); }

        // The pixel of a value; not finite for a value the axis cannot show (at or below zero on
        // a logarithmic axis, an infinity, NaN).
        double pixel(double value) const { return unitsToPixel(scale_.toUnits(value)); }
        // The value a pixel stands for.
        double value(double pixel) const { return scale_.fromUnits(pixelToUnits(pixel)); }
        // Where the hover read-out finds a value: at its pixel, or for one a logarithmic axis
        // cannot show because it is at or below zero, at the axis' lower end.
        double readOutPixel(double value) const {
            return scale_.logarithmic() && value <= 0 ? unitsToPixel(lower_) : pixel(value);
        }
        // The pixels the read-out finds values of [low, high] between, least first.
        std::pair<double, double> readOutPixels(double low, double high) const {
            const double a = readOutPixel(low);
            const double b = readOutPixel(high);
            double least = std::min(a, b);
            double most = std::max(a, b);
            if (scale_.logarithmic() && low <= 0 && high > 0) {
                // The values above zero reach down to the least there is, past the lower end.
                const double smallest = pixel(std::numeric_limits<double>::denorm_min());
                least = std::min(least, smallest);
                most = std::max(most, smallest);
            }
            return {least, most};
        }

        // Where pixel column `column` of the axis begins (0 is the range's lower end, columns()
        // its upper end).
        double columnEdge(int column) const {
            return scale_.fromUnits(lower_ + column * (size_ / columns()));
        }
        // The value range the axis shows, lower end first.
        double lower() const { return scale_.fromUnits(lower_); }
        double upper() const { return scale_.fromUnits(upper_); }

        // As QCPAxis::coordToPixel and pixelToCoord compute them, on a linear axis in units.
        double unitsToPixel(double units) const {
            const double fraction = (reversed_ ? upper_ - units : units - lower_) / size_;
            return vertical_ ? origin_ - fraction * extent_ : fraction * extent_ + origin_;
        }
        double pixelToUnits(double pixel) const {
            const double fraction = (vertical_ ? origin_ - pixel : pixel - origin_) / extent_;
            return reversed_ ? -fraction * size_ + upper_ : fraction * size_ + lower_;
        }

        bool operator==(const Axis&) const = default;

        // Linear in the values themselves, where the pixel is the library's arithmetic alone.
        bool plain() const { return !scale_.logarithmic() && scale_.exponent() == 0; }

        // unitsToPixel as one multiply and add before and after the division, the very same
        // operations: units - lower is units * 1 + (-lower), upper - units is units * -1 +
        // upper, origin - f * extent is f * -extent + origin.
        struct Terms {
            double sign;
            double offset;
            double size;
            double extent;
            double origin;
        };
        Terms terms() const {
            return {reversed_ ? -1.0 : 1.0, reversed_ ? upper_ : -lower_, size_,
                    vertical_ ? -extent_ : extent_, origin_};
        }

    private:
        AxisScale scale_;
        double lower_ = 0;
        double upper_ = 1;
        double size_ = 1;
        double origin_ = 0;
        double extent_ = 1;
        bool vertical_ = false;
        bool reversed_ = false;
    };

    AxisMapping() = default;
    // The key along the horizontal axis and the value along the vertical one, or the other way
    // round.
    AxisMapping(Axis key, Axis value, bool keyAcross = true)
        : key_(key), value_(value), keyAcross_(keyAcross) {}

    const Axis& key() const { return key_; }
    const Axis& value() const { return value_; }
    bool keyAcross() const { return keyAcross_; }

    // The pixel of a point; not finite where either axis cannot show its coordinate.
    QPointF pixel(double x, double y) const {
        const double k = key_.pixel(x);
        const double v = value_.pixel(y);
        return keyAcross_ ? QPointF(k, v) : QPointF(v, k);
    }
    // Where the hover read-out finds a point, and whether the line reaches it: a point the
    // value axis cannot show is found at the axis' lower end, joined to no other.
    struct ReadOut {
        QPointF pixel;
        bool drawn;
    };
    ReadOut readOut(double x, double y) const {
        const double k = key_.pixel(x);
        const double v = value_.pixel(y);
        const bool drawn = std::isfinite(k) && std::isfinite(v);
        const double at = drawn ? v : value_.readOutPixel(y);
        return {keyAcross_ ? QPointF(k, at) : QPointF(at, k), drawn};
    }

    // The pixels of n points, the same as pixel() gives, where x(i) and y(i) are the coordinates
    // of point i; two coordinates at once where both axes are plain.
    template <class X, class Y> void pixels(std::size_t n, X x, Y y, QPointF* out) const {
        if (!key_.plain() || !value_.plain()) {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = pixel(x(i), y(i));
            return;
        }
        using Pair = double __attribute__((vector_size(16)));
        const Axis::Terms k = key_.terms();
        const Axis::Terms v = value_.terms();
        // Lane 0 is the horizontal pixel, lane 1 the vertical one.
        const Axis::Terms& h = keyAcross_ ? k : v;
        const Axis::Terms& w = keyAcross_ ? v : k;
        const Pair sign = {h.sign, w.sign};
        const Pair offset = {h.offset, w.offset};
        const Pair size = {h.size, w.size};
        const Pair extent = {h.extent, w.extent};
        const Pair origin = {h.origin, w.origin};
        for (std::size_t i = 0; i < n; ++i) {
            const Pair units = keyAcross_ ? Pair{x(i), y(i)} : Pair{y(i), x(i)};
            const Pair pixel = (units * sign + offset) / size * extent + origin;
            out[i] = QPointF(pixel[0], pixel[1]);
        }
    }

    // The key a pixel position stands for.
    double keyAt(const QPointF& pos) const { return key_.value(keyAcross_ ? pos.x() : pos.y()); }
    // The pixels along the key axis, one column of the reduction each.
    int columns() const { return key_.columns(); }

    bool operator==(const AxisMapping&) const = default;

private:
    Axis key_;
    Axis value_;
    bool keyAcross_ = true;
};

} // namespace chart
