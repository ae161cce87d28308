// A phase ran so long that its 32-bit step counter would pass 2147483647; the run ends there.
#pragma once

#include "RunError.h"

#include <string>

namespace model {

class StepLimitError : public RunError {
public:
    explicit StepLimitError(int phase)
        : RunError("Phase " + std::to_string(phase) +
                   " passed 2147483647 steps, the largest step number it can count") {}
};

} // namespace model
