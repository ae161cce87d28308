// Writes a file so that a failed or cancelled write never leaves a partial file behind and never
// harms the file it replaces: all goes to a temporary file that replaces the old one only once
// complete. A failure is shown in an error box that names the file and the system's reason.
#pragma once

#include <QString>
#include <functional>

class QIODevice;
class QWidget;

namespace chart {

// `fill` writes the content and returns false when it could not produce it. True when the file
// is complete in its place.
bool writeFileSafely(QWidget* parent, const QString& fileName,
                     const std::function<bool(QIODevice&)>& fill);

} // namespace chart
