// Thrown by a result series that may hold no more points: it kept `stored` of the points handed to
// it in the call that threw, and the run ends there with the outcome Budget.
#pragma once

#include "RunError.h"

#include <cstddef>
#include <string>

namespace model {

class PointBudgetError : public RunError {
public:
    PointBudgetError(const std::string& message, std::size_t stored)
        : RunError(message), stored_(stored) {}

    std::size_t stored() const noexcept { return stored_; }

private:
    std::size_t stored_;
};

} // namespace model
