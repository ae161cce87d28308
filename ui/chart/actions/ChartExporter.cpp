#include "ChartExporter.h"

#include "PdfSubject.h"
#include "TChart.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>

namespace {

// Pending changes (automatic range, legend) are applied by a replot; an export must see them.
QSize prepared(TChart& chart) {
    chart.replot(QCustomPlot::rpImmediateRefresh);
    return chart.size();
}

bool paint(TChart& chart, QPaintDevice& device, QSize size) {
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    chart.toPainter(&painter, size.width(), size.height());
    return painter.end();
}

} // namespace

std::optional<ChartExporter::Format> ChartExporter::formatOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

QString ChartExporter::suffix(Format format) {
    switch (format) {
    case Format::Png:
        return QStringLiteral("png");
    case Format::Svg:
        return QStringLiteral("svg");
    case Format::Pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

QPixmap ChartExporter::pixmap(TChart& chart) {
    const QSize size = prepared(chart);
    const qreal ratio = chart.devicePixelRatioF();
    QPixmap pixmap = chart.toPixmap(size.width(), size.height(), ratio);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

bool ChartExporter::write(TChart& chart, Format format, QIODevice& out, const Metadata& metadata) {
    switch (format) {
    case Format::Png: {
        QImageWriter writer(&out, "png");
        if (!metadata.title.isEmpty())
            writer.setText(QStringLiteral("Title"), metadata.title);
        if (!metadata.description.isEmpty())
            writer.setText(QStringLiteral("Description"), metadata.description);
        return writer.write(pixmap(chart).toImage());
    }
    case Format::Svg: {
        const QSize size = prepared(chart);
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(metadata.title);
        svg.setDescription(metadata.description);
        return paint(chart, svg, size);
    }
    case Format::Pdf: {
        const QSize size = prepared(chart);
        // The subject is added to the finished file, so the file is made in memory first; a
        // chart's page is small, as its curves are drawn a pixel column at a time.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // At the screen's resolution a unit is a pixel and fonts come out as large as on the
            // screen; the page is the chart's size.
            const int dpi = chart.logicalDpiX();
            QPdfWriter pdf(&buffer);
            pdf.setResolution(dpi);
            pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / dpi, QPageSize::Point));
            pdf.setPageMargins(QMarginsF());
            pdf.setTitle(metadata.title);
            if (!paint(chart, pdf, size))
                return false;
        }
        QByteArray bytes = buffer.data();
        if (!metadata.description.isEmpty()) {
            std::optional<QByteArray> described =
                chart::withPdfSubject(bytes, metadata.description);
            if (!described)
                return false;
            bytes = std::move(*described);
        }
        return out.write(bytes) == bytes.size();
    }
    }
    return false;
}

bool ChartExporter::print(TChart& chart, QPrinter& printer) {
    const QSize size = prepared(chart);
    // Fonts are sized for the device's resolution: at the screen's, text keeps its proportion
    // to the lines when the chart is scaled up to the page. Lines and text stay vectors.
    printer.setResolution(chart.logicalDpiX());
    QCPPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    chart.toPainter(&painter, size.width(), size.height());
    return painter.end();
}
