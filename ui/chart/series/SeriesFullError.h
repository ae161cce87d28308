// Ends a run whose next point would not fit in its chart series; the points that fitted stay.
// A series that knows its chart says which one in the message.
#pragma once

#include "RunError.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstddef>
#include <string>

class SeriesFullError : public model::RunError {
public:
    explicit SeriesFullError(std::size_t limit)
        : model::RunError(QCoreApplication::translate(
                              "SeriesFullError",
                              "A chart holds at most %1 points per series; the run stopped there")
                              .arg(QLocale().toString(static_cast<qulonglong>(limit)))
                              .toStdString()) {}
    explicit SeriesFullError(const std::string& message) : model::RunError(message) {}
};
