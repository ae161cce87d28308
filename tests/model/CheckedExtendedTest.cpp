/*
 * Evaluates single operations on CheckedExtended values and checks that they either throw an
 * ArithmeticError of the expected kind or return a finite result. The cases are rows of a table,
 * with a name, a callable and an optional fault, and one parameterized test runs them with
 * floating-point flags already raised. A separate test checks that a sum keeps its extended
 * precision until it is converted to double.
 */
#include "Arithmetic.h"

#if CONTAMINATION_HAS_X87_EXTENDED

#include "CheckedExtended.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

using model::ArithmeticError;
using model::CheckedExtended;
using Kind = ArithmeticError::Kind;

constexpr long double kInf = std::numeric_limits<long double>::infinity();

struct Operation {
    std::string name;
    // Deferred because the operation has to run inside the test body, after the flags are raised
    // and, for a faulting row, within the try block.
    std::function<long double()> evaluate; // the checked operation, its result as a plain value
    // Empty, written {} in the table, means the operation must return a finite value.
    std::optional<Kind> fault;
};

void PrintTo(const Operation& op, std::ostream* os) {
    *os << op.name;
}

class CheckedExtendedTest : public ::testing::TestWithParam<Operation> {};

TEST_P(CheckedExtendedTest, ThrowsOnlyForItsFault) {
    const Operation& op = GetParam();
    // A flag left raised by earlier code must not be blamed on this operation.
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    // No try block is needed here: an exception that escapes the body makes the test fail by
    // itself.
    if (!op.fault) {
        const long double result = op.evaluate();
        EXPECT_FALSE(std::isnan(result) || std::isinf(result)) << result;
        return;
    }
    try {
        const long double result = op.evaluate();
        ADD_FAILURE() << "no error, result " << result;
    } catch (const ArithmeticError& e) {
        EXPECT_EQ(e.kind(), *op.fault);
        EXPECT_STREQ(e.what(), ArithmeticError::messageFor(*op.fault));
    }
}

// Keeps the rows short and makes both operands checked values. Without it 0 / 0 would be a
// built-in integer division.
CheckedExtended x(long double v) {
    return CheckedExtended(v);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckedExtendedTest,
    ::testing::Values(
        Operation{"ZeroByZero", [] { return (x(0) / x(0)).value(); }, Kind::InvalidOperation},
        Operation{"InfMinusInf", [] { return (x(kInf) - x(kInf)).value(); },
                  Kind::InvalidOperation},
        Operation{"ZeroTimesInf", [] { return (x(0) * x(kInf)).value(); }, Kind::InvalidOperation},
        Operation{"OneByZero", [] { return (x(1) / x(0)).value(); }, Kind::DivisionByZero},
        Operation{"MinusOneByZero", [] { return (x(-1) / x(0)).value(); }, Kind::DivisionByZero},
        Operation{"ProductOverflows", [] { return (x(LDBL_MAX) * x(2)).value(); }, Kind::Overflow},
        Operation{"SumOverflows", [] { return (x(LDBL_MAX) + x(LDBL_MAX)).value(); },
                  Kind::Overflow},
        Operation{"DifferenceOverflows", [] { return (x(-LDBL_MAX) - x(LDBL_MAX)).value(); },
                  Kind::Overflow},
        Operation{"QuotientOverflows", [] { return (x(LDBL_MAX) / x(0.5L)).value(); },
                  Kind::Overflow},
        // In range for the extended format but not for a double: the assignment overflows.
        Operation{"RoundingToDoubleOverflows",
                  [] { return static_cast<long double>((x(DBL_MAX) * x(2)).toDouble()); },
                  Kind::Overflow},
        Operation{"NegativeRoundingToDoubleOverflows",
                  [] { return static_cast<long double>(x(-1e400L).toDouble()); }, Kind::Overflow},
        // Underflow and inexact results are ordinary.
        Operation{"ProductUnderflows", [] { return (x(LDBL_MIN) * x(LDBL_MIN)).value(); }, {}},
        Operation{"QuotientDenormal", [] { return (x(LDBL_MIN) / x(3)).value(); }, {}},
        Operation{"RoundingToDoubleUnderflows",
                  [] { return static_cast<long double>(x(LDBL_MIN).toDouble()); },
                  {}},
        Operation{"Inexact", [] { return (x(1) / x(3)).value(); }, {}},
        Operation{"LargestDoubleStays",
                  [] { return static_cast<long double>(x(DBL_MAX).toDouble()); },
                  {}}),
    [](const auto& info) { return info.param.name; });

TEST(CheckedExtended, ComputesAtExtendedPrecision) {
    // 1 + 2^-60 is exact with a 64-bit significand and would round to 1 in a double.
    const long double tiny = 0x1p-60L;
    // The subtraction is exact, so it leaves 2^-60 only if the sum kept its last bits.
    EXPECT_EQ((x(1) + x(tiny)).value() - 1.0L, tiny);
    // Doubles just above 1 are 2^-52 apart, and 2^-60 is far less than half of that, so the
    // conversion rounds down to 1.
    EXPECT_EQ((x(1) + x(tiny)).toDouble(), 1.0);
}

} // namespace

#endif
