// Adds the subject to a PDF's document information, which QPdfWriter has no setter for: the
// information dictionary is written again with /Subject in an incremental update appended to the
// file, which every reader takes in place of the first (the pages stay as they were written).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace chart {

// Nothing when the PDF's trailer or its information dictionary cannot be found.
std::optional<QByteArray> withPdfSubject(const QByteArray& pdf, const QString& subject);

} // namespace chart
