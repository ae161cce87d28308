// Draws a series' polyline straight from its own arrays (no copy into the chart library), each
// segment in the colour of the point it ends at, reduced to what the pixel columns can show, and
// mapped to pixels through the axes' scales.
#pragma once

#include "AxisMapping.h"
#include "ColumnReduction.h"
#include "FrameInputs.h"
#include "SeriesData.h"

#include <cstdint>
#include <optional>
#include <qcustomplot.h>
#include <vector>

namespace chart {

class SeriesPlottable : public QCPAbstractPlottable {
public:
    // The chart owns the plottable; `data` and `frame`, the chart's inputs of the frame it draws
    // (the axes' scales among them), must outlive it.
    SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesData& data,
                    const FrameInputs& frame);

    // The library's hit test: the distance from the polyline, as the hover read-out measures it.
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

    // How the axes map keys and values to pixels now.
    AxisMapping mapping() const;

    // Points the last draw used, in list positions; for checking the reduction.
    const std::vector<std::size_t>& drawnPoints() const { return reduction_.picked(); }

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    struct Vertex {
        double x;
        double y;
        TColor colour;
    };
    // What the picks were made for: the points, the key axis' columns and whether the value
    // axis breaks the line at zero.
    struct Made {
        std::uint64_t revision;
        std::uint64_t rewriteRevision;
        std::size_t size;
        AxisMapping::Axis key;
        bool logarithmic;
        bool operator==(const Made&) const = default;
    };

    // The points to draw for the view, reduced afresh only when the view or the points changed.
    const std::vector<Vertex>& vertices(const AxisMapping& mapping);

    const SeriesData& data_;
    const FrameInputs& frame_;
    std::optional<Made> made_;
    ColumnReduction reduction_;
    std::vector<Vertex> vertices_;
    // Scratch of draw(), kept so that a frame reuses the last one's storage.
    std::vector<QPointF> pixels_;
    std::vector<QPointF> line_;
};

} // namespace chart
