// The x87 unit as a run's arithmetic: long double unchecked, CheckedExtended to find the
// operation that faulted, the constants of the formulas and the sticky flags a block is tested by.
#pragma once

#include "Arithmetic.h"

#if CONTAMINATION_HAS_X87_EXTENDED

#include "CheckedExtended.h"

#include <cfenv>

namespace model {

struct X87Arithmetic {
    using Fast = long double;
    using Checked = CheckedExtended;
    // Each the extended value nearest to it.
    static constexpr long double kRate = 0.0001L;
    static constexpr long double kTwoThirds = 2.0L / 3.0L;
    static constexpr long double kOneThird = 1.0L / 3.0L;
    static constexpr long double kCoefficientStep = 0.01L;

    // The x87's flags are sticky over a block of steps.
    static constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    static void clearFaults() { std::feclearexcept(kFaults); }
    static bool faultRaised() { return std::fetestexcept(kFaults) != 0; }
};

} // namespace model

#endif
