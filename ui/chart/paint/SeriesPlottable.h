// Draws a series' polyline straight from its own arrays (no copy into the chart library), each
// segment in the colour of the point it ends at, reduced to what the pixel columns can show.
#pragma once

#include "SeriesData.h"

#include <cstdint>
#include <optional>
#include <qcustomplot.h>
#include <vector>

namespace chart {

class SeriesPlottable : public QCPAbstractPlottable {
public:
    // The chart owns the plottable; `data` must outlive it.
    SeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const SeriesData& data);

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

    // The point nearest to a pixel position, if the line passes within `tolerance` pixels of it.
    std::optional<std::size_t> pointNear(const QPointF& pos, double tolerance,
                                         double* distance = nullptr) const;

    // Points the last draw used, in list positions; for checking the reduction.
    std::size_t drawnPointCount() const { return cache_.picked.size(); }
    const std::vector<std::size_t>& drawnPoints() const { return cache_.picked; }

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    struct Vertex {
        double x;
        double y;
        TColor colour;
    };
    struct Cache {
        bool valid = false;
        std::uint64_t revision = 0;
        std::uint64_t rewriteRevision = 0;
        std::size_t size = 0;
        double keyLower = 0;
        double keyUpper = 0;
        int columns = 0;
        std::vector<std::size_t> picked;
        // Where each column's picks begin in `picked`, so that appended points redo only the
        // columns they land in.
        std::vector<std::size_t> columnStarts;
        std::vector<Vertex> vertices;
    };

    // The points to draw for the current view, reduced afresh only when the view or the points
    // changed.
    const std::vector<Vertex>& vertices(int columns);

    const SeriesData& data_;
    Cache cache_;
    // Scratch of draw(), kept so that a frame reuses the last one's storage.
    std::vector<QPointF> pixels_;
    std::vector<QPointF> line_;
};

} // namespace chart
