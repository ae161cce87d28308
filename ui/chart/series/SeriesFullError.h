// Ends a run whose next point would not fit in its chart series; the points that fitted stay, and
// stored() says how many of the block in hand they were, so that the run's record counts them and
// ends with the outcome Budget. A series that knows its chart says which one in the message.
#pragma once

#include "PointBudgetError.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstddef>
#include <string>

class SeriesFullError : public model::PointBudgetError {
public:
    SeriesFullError(std::size_t limit, std::size_t stored)
        : model::PointBudgetError(
              QCoreApplication::translate(
                  "SeriesFullError",
                  "A chart holds at most %1 points per series; the run stopped there")
                  .arg(QLocale().toString(static_cast<qulonglong>(limit)))
                  .toStdString(),
              stored) {}
    SeriesFullError(const std::string& message, std::size_t stored)
        : model::PointBudgetError(message, stored) {}
};
