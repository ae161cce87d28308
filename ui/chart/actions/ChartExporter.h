// Pictures of a chart as it shows on screen: a pixmap at the screen's pixel ratio, PNG, SVG and
// PDF written to a device, and a printed page. The on-screen zoom mark is not part of them. A
// written picture can carry a title and a description in its metadata, which do not show in it.
#pragma once

#include <QPixmap>
#include <QString>
#include <optional>

class QIODevice;
class QPrinter;
class TChart;

class ChartExporter {
public:
    enum class Format { Png, Svg, Pdf };

    // PNG: the text chunks "Title" and "Description"; SVG: its title and description; PDF: the
    // title and subject of its document information. Empty texts are left out.
    struct Metadata {
        QString title;
        QString description;
    };

    // The format a file name's suffix asks for, if it names one of them.
    static std::optional<Format> formatOf(const QString& fileName);
    static QString suffix(Format format);

    // The chart at its size in pixels times the screen's pixel ratio, with that ratio set.
    static QPixmap pixmap(TChart& chart);

    // False when the picture could not be produced; write errors of the device itself show when
    // the device is closed or committed.
    static bool write(TChart& chart, Format format, QIODevice& out, const Metadata& metadata = {});

    // The chart scaled to fit the printer's page, keeping its proportions; sets the printer to
    // the screen's resolution. False when the printer could not be started.
    static bool print(TChart& chart, QPrinter& printer);
};
