// Ends a run whose next point would not fit in its chart series; the points that fitted stay.
#pragma once

#include "RunError.h"

#include <cstddef>
#include <string>

class SeriesFullError : public model::RunError {
public:
    explicit SeriesFullError(std::size_t limit)
        : model::RunError("A chart holds at most " + std::to_string(limit) +
                          " points per series; the run stopped there") {}
};
