/*
 * Fixes the default arithmetic at compile time and maps each arithmetic to its name.
 */
#include "Arithmetic.h"

namespace model {

Arithmetic buildArithmetic() {
#if CONTAMINATION_SOFT_EXTENDED || !CONTAMINATION_HAS_X87_EXTENDED
    return Arithmetic::SoftExtended;
#else
    return Arithmetic::X87Extended;
#endif
}

const char* arithmeticName(Arithmetic a) {
    // Anything but X87Extended gets the soft name, even an enumerator added later.
    return a == Arithmetic::X87Extended ? "x87 extended" : "soft extended";
}

} // namespace model
