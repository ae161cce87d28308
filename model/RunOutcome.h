// How a run ended: normally, with an error, cancelled by its caller, or stopped because a series
// would have held more points than it may.
#pragma once

namespace model {

enum class RunOutcome { Ended, Error, Cancelled, Budget };

} // namespace model
