// The software extended type as a run's arithmetic, for every machine: the same type unchecked
// and checked, since it throws at the operation that faults, and the constants of the formulas.
#pragma once

#include "SoftExtended.h"

namespace model {

struct SoftArithmetic {
    using Fast = SoftExtended;
    using Checked = SoftExtended;
    // Each the extended value nearest to it, as the x87's long double literals are.
    static constexpr SoftExtended kRate = SoftExtended::fromParts(false, 0xd1b71758e219652c, -14);
    static constexpr SoftExtended kTwoThirds =
        SoftExtended::fromParts(false, 0xaaaaaaaaaaaaaaab, -1);
    static constexpr SoftExtended kOneThird =
        SoftExtended::fromParts(false, 0xaaaaaaaaaaaaaaab, -2);
    static constexpr SoftExtended kCoefficientStep =
        SoftExtended::fromParts(false, 0xa3d70a3d70a3d70a, -7);

    // No flag is left to test.
    static void clearFaults() {}
    static bool faultRaised() { return false; }
};

} // namespace model
