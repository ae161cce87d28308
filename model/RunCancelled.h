// Thrown when the caller's progress hook asks a run to stop; the points added so far stay.
#pragma once

#include "RunError.h"

namespace model {

class RunCancelled : public RunError {
public:
    RunCancelled() : RunError("The run was stopped before it finished") {}
};

} // namespace model
