// The extended arithmetic a contamination run computes in: the x87 unit where long double is its
// format, and a software type of the same format everywhere. Both give the same bits.
#pragma once

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define CONTAMINATION_HAS_X87_EXTENDED 1
#else
#define CONTAMINATION_HAS_X87_EXTENDED 0
#endif

namespace model {

enum class Arithmetic { X87Extended, SoftExtended };

// Whether this build can run in the given arithmetic: the soft one always.
constexpr bool isAvailable(Arithmetic a) {
    return a == Arithmetic::SoftExtended || CONTAMINATION_HAS_X87_EXTENDED;
}

// The arithmetic a run uses unless told otherwise: the x87 where there is one and the build does
// not ask for the soft type.
Arithmetic buildArithmetic();

// "x87 extended" or "soft extended".
const char* arithmeticName(Arithmetic a);

} // namespace model
